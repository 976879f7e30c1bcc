// The sweep of a Delete in the window against the same sweep as a quiet run does it, on
// identical copies of one tree, alternating which goes first: in the window the sweep runs
// on a thread of its own while the window's thread repaints and shows progress; a quiet
// run sweeps on the calling thread with no window. Prints each round and the median ratio.
// Usage: window_bench [rounds] [files] [folders]   (5, 200000, 200 by default; on /dev/shm
// when it exists, else /tmp)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/AfxMessageBox.h"
#include "framework/qt/QtApplication.h"
#include "framework/qt/QtDialogWindow.h"
#include "ui/VarnokDlg.h"
#include "ui/resources/Templates.h"

namespace {
// Yes to the confirmation, OK to the closing message.
class Answers : public MessagePresenter {
public:
    int Show(const CString&, UINT nType, const CString&) override {
        return (nType & MB_TYPEMASK) == MB_OK ? IDOK : IDYES;
    }
};

void MakeTree(const std::string& root, int files, int folders) {
    std::filesystem::remove_all(root);
    const struct timespec old[2] = {{946684800, 0}, {946684800, 0}};
    for (int d = 0; d < folders; ++d) {
        const std::string folder = root + "/d" + std::to_string(d / 20) + "/s" + std::to_string(d);
        std::filesystem::create_directories(folder);
        for (int f = 0; f < files / folders; ++f) {
            const std::string name = folder + "/f" + std::to_string(f) + (f % 2 ? ".dat" : ".tmp");
            const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) ::close(fd);
            if (f % 2 == 0) ::utimensat(AT_FDCWD, name.c_str(), old, 0);
        }
    }
}

// One Delete on a fresh copy of the tree; its sweep's seconds.
double Delete(const std::string& master, const std::string& copy, bool bInWindow) {
    std::filesystem::remove_all(copy);
    if (std::system(("cp -a '" + master + "' '" + copy + "'").c_str()) != 0) std::exit(1);
    ::sync();
    CVarnokDlg dlg;
    dlg.m_strDays = "30";
    dlg.m_strFileType = "*.tmp";
    dlg.m_bSubDirs = TRUE;
    dlg.m_strPath = copy.c_str();
    dlg.m_bPathGiven = true;
    dlg.Create();
    QDialog* window = AfxGetQDialog(dlg);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) std::exit(1);
    dlg.m_bQuiet = !bInWindow;  // after Create: a quiet start would sweep and end the process
    const auto start = std::chrono::steady_clock::now();
    dlg.OnDelete();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& e : std::filesystem::recursive_directory_iterator(copy))
        if (e.path().extension() == ".tmp") {
            std::fprintf(stderr, "left behind: %s\n", e.path().c_str());
            std::exit(1);
        }
    return seconds;
}
}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    RegisterVarnokResources();
    AfxInstallQtServices();
    Answers answers;
    AfxSetMessagePresenter(&answers);

    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int files = argc > 2 ? std::atoi(argv[2]) : 200000;
    const int folders = argc > 3 ? std::atoi(argv[3]) : 200;
    const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    const std::string master = base + "/varnok-window-bench", copy = master + "-copy";
    MakeTree(master, files, folders);
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
        double window, quiet;
        if (r % 2) {
            quiet = Delete(master, copy, false);
            window = Delete(master, copy, true);
        } else {
            window = Delete(master, copy, true);
            quiet = Delete(master, copy, false);
        }
        ratios.push_back(window / quiet);
        std::printf("round %d: window %.3f s, quiet %.3f s, ratio %.3f\n", r + 1, window, quiet, window / quiet);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio window/quiet: %.3f (%d files, %d folders, %s)\n", ratios[ratios.size() / 2], files,
                folders, base.c_str());
    std::filesystem::remove_all(master);
    std::filesystem::remove_all(copy);
    return 0;
}
