// Work run on a thread of its own while the window's thread keeps its message loop going
// (DialogWindow::RunWhileBusy, one per backend): the thread, its end and its failure.
#pragma once
#include <atomic>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>

class BusyWork {
public:
    // Starts work; wake is called on the worker's thread once it has ended, to wake the
    // loop. False when no thread could be had: then nothing ran and the caller does the
    // work itself.
    bool Start(const std::function<void()>& work, std::function<void()> wake) {
        try {
            m_thread = std::thread([this, &work, wake = std::move(wake)] {
                try {
                    work();
                } catch (...) {
                    m_failure = std::current_exception();
                }
                m_done = true;
                wake();
            });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }
    bool Done() const { return m_done; }
    // Waits for the work; returns what it threw, if anything, for the caller to throw on
    // once its loop is tidied up.
    std::exception_ptr Join() {
        m_thread.join();
        return m_failure;
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_done = false;
    std::exception_ptr m_failure;
};
