// Message boxes show their whole text on the screen: long lines broken at separators first,
// the box within the work area, a text too tall for it scrolling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "framework/AfxMessageBox.h"
#include "framework/qt/QtMessagePresenter.h"

namespace {

TEST(WrapMessageText, BreaksOnlyWhereALineIsTooWideAndSeparatorsFirst) {
    const struct {
        const char* text;
        int width;  // one unit per byte
        const char* wrapped;
    } cases[] = {
        {"short\nlines stay", 10, "short\nlines stay"},
        {"/srv/app/cache/x.tmp", 10, "/srv/app/\ncache/\nx.tmp"},
        {"C:\\Temp\\Sub\\old.log", 9, "C:\\Temp\\\nSub\\\nold.log"},
        {"are you sure x/yy", 9, "are you \nsure x/yy"},
        {"abcdefghij", 4, "abcd\nefgh\nij"},                            // no separator: between characters
        {"ab\ncdefgh", 4, "ab\ncdef\ngh"},                              // its own breaks kept
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 4, "\xc3\xa9\xc3\xa9\n\xc3\xa9"},  // never inside a character
        {"x", 0, "x"},                                                  // at least one character a line
    };
    for (const auto& c : cases) {
        const CString wrapped =
            WrapMessageText(c.text, c.width, [](const std::string& s) { return static_cast<int>(s.size()); });
        EXPECT_EQ(wrapped.str(), c.wrapped) << c.text;
    }
}

std::string LongPath(size_t length) {
    std::string path = "/srv";
    while (path.size() < length) path += "/and_another_quite_long_sub_folder_name";
    return path + "/the_file_to_be_deleted.tmp";
}

QDialog* ShownMessageBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "MessageBox") return qobject_cast<QDialog*>(w);
    return nullptr;
}

QString WithoutBreaks(QString s) { return s.remove(QLatin1Char('\n')); }

TEST(QtMessageBox, ShowsItsWholeTextWithinTheWorkArea) {
    std::string tall;
    for (int i = 0; i < 12; ++i) tall += LongPath(400) + "\n";
    const struct {
        const char* name;
        std::string text;
        bool wrapped, scrolls;
    } cases[] = {
        {"a line that fits", "Are you sure you wish to delete files older than Fri Dec 11 08:00:00 2026\n", false,
         false},
        {"a 400-character path",
         "Are you sure you want to delete\nfile " + LongPath(400) + ",\nlast modified Fri Dec 11 08:00:00 2026\n", true,
         false},
        {"taller than the screen", tall, true, true},
    };
    QtMessagePresenter presenter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QDialog* box = ShownMessageBox();
            ASSERT_NE(box, nullptr);
            seen = true;
            auto* label = box->findChild<QLabel*>("MessageText");
            const QString original = QString::fromUtf8(c.text);
            // Whole: only line breaks were added, and only where a line was too wide.
            EXPECT_EQ(WithoutBreaks(label->text()), WithoutBreaks(original));
            EXPECT_EQ(label->text() != original, c.wrapped);
            for (const QString& line : label->text().split('\n'))
                EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width())
                    << line.toStdString();
            if (c.wrapped) {  // a path breaks after its separators
                for (const QString& line : label->text().split('\n'))
                    if (line.startsWith("/srv") || line.startsWith("and_")) {
                        EXPECT_TRUE(line.endsWith('/') || line.endsWith(".tmp") || line.endsWith(".tmp,"))
                            << line.toStdString();
                    }
            }
            // On the screen, buttons too; all of the text shows unless it cannot fit.
            const QRect room = box->screen()->availableGeometry();
            EXPECT_TRUE(room.contains(box->frameGeometry()));
            for (const char* name : {"Yes", "No"}) {
                auto* button = box->findChild<QPushButton*>(name);
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(room.contains(QRect(button->mapToGlobal(QPoint()), button->size())));
            }
            auto* scroll = box->findChild<QScrollArea*>();
            EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.scrolls);
            if (!c.scrolls) {
                EXPECT_LE(label->height(), scroll->viewport()->height());
            }
            box->findChild<QPushButton*>("No")->click();
        });
        EXPECT_EQ(presenter.Show(c.text.c_str(), MB_YESNO | MB_ICONQUESTION, "varnok"), IDNO);
        EXPECT_TRUE(seen);
    }
}

// Escape answers as on Windows: Cancel where there is one, OK when it is the only button,
// nothing in a Yes/No question; Return gives the first button.
TEST(QtMessageBox, EscapeReturnAndLettersAnswerAsOnWindows) {
    const struct {
        UINT type;
        Qt::Key key;
        int expected;  // 0: the box stays up
    } cases[] = {
        {MB_YESNOCANCEL, Qt::Key_Escape, IDCANCEL}, {MB_OK, Qt::Key_Escape, IDOK}, {MB_YESNO, Qt::Key_Escape, 0},
        {MB_YESNO, Qt::Key_Return, IDYES},          {MB_YESNO, Qt::Key_Y, IDYES},  // a button's letter alone
        {MB_YESNOCANCEL, Qt::Key_N, IDNO},          {MB_OK, Qt::Key_N, 0},  // a letter no button has: the box stays
    };
    QtMessagePresenter presenter;
    for (const auto& c : cases) {
        bool stayed = false;
        QTimer::singleShot(0, [&] {
            QDialog* box = ShownMessageBox();
            ASSERT_NE(box, nullptr);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, c.key);
            if (QDialog* still = ShownMessageBox()) {
                stayed = true;
                auto* no = still->findChild<QPushButton*>("No");
                (no ? no : still->findChild<QPushButton*>("OK"))->click();
            }
        });
        const int result = presenter.Show("Text", c.type, "varnok");
        EXPECT_EQ(stayed ? 0 : result, c.expected) << c.type << " " << c.key;
    }
}

}  // namespace
