#include "framework/qt/QtMessagePresenter.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include "framework/qt/QtModal.h"
#include "framework/qt/QtX11.h"

namespace {

// A message box as Windows draws one: the icon, the whole text, the buttons centred below.
// The box grows with its text up to the screen's work area; a line too wide for it is
// broken (after a path separator where it can be), and a text too tall for it scrolls.
class MessageBox : public QDialog {
public:
    MessageBox(QWidget* owner, const QString& caption, const CString& text, UINT nType) : QDialog(owner) {
        setObjectName(QStringLiteral("MessageBox"));
        setWindowTitle(caption);
        const UINT buttons = nType & MB_TYPEMASK;
        // A box without Cancel cannot be escaped from, but OK alone is Escape's answer.
        m_escape = buttons == MB_YESNOCANCEL || buttons == MB_OKCANCEL ? IDCANCEL : buttons == MB_OK ? IDOK : 0;
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_escape) flags |= Qt::WindowCloseButtonHint;
        setWindowFlags(flags);

        QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // The window manager's frame: as the owner has it (a box is framed as the main window
        // is: neither can be resized), else as the window manager says it will be, else
        // about a caption's height.
        std::optional<QSize> known = owner && owner->isVisible() ? AfxQtFrameSize(owner) : AfxQtFrameSize(this);
        const QSize frame =
            known.value_or(QSize(8, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 8));

        auto* icon = new QLabel(this);
        const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        if (const QStyle::StandardPixmap pixmap = IconOf(nType); pixmap != QStyle::SP_CustomBase) {
            // The one drawn for the screen's scale, not the 1x one stretched.
            const QIcon standard = style()->standardIcon(pixmap, nullptr, this);
            icon->setPixmap(standard.pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
        }
        icon->setAlignment(Qt::AlignTop);

        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("MessageText"));
        m_text->setTextFormat(Qt::PlainText);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const QFontMetrics fm(m_text->font());
        const int spacing = 12, margin = 12;
        const int maxTextWidth = std::max(240, room.width() * 9 / 10 - frame.width() - iconSize - spacing - 2 * margin);
        m_text->setText(QString::fromUtf8(WrapMessageText(text, maxTextWidth, [&fm](const std::string& piece) {
                                              return fm.horizontalAdvance(QString::fromUtf8(piece));
                                          }).str()));

        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setWidget(m_text);
        scroll->viewport()->setAutoFillBackground(false);
        m_text->setAutoFillBackground(false);

        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto add = [&](const QString& label, const char* name, int id) {
            auto* button = new QPushButton(label, this);
            button->setObjectName(QString::fromLatin1(name));
            connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
            row->addWidget(button);
            if (!m_default) {
                m_default = button;
                button->setDefault(true);
            }
        };
        if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) {
            add(QStringLiteral("&Yes"), "Yes", IDYES);
            add(QStringLiteral("&No"), "No", IDNO);
        } else {
            add(QStringLiteral("OK"), "OK", IDOK);
        }
        if (buttons == MB_YESNOCANCEL || buttons == MB_OKCANCEL) add(QStringLiteral("Cancel"), "Cancel", IDCANCEL);
        row->addStretch(1);

        auto* top = new QHBoxLayout;
        top->setSpacing(spacing);
        top->addWidget(icon, 0, Qt::AlignTop);
        top->addWidget(scroll, 1);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(margin, margin, margin, margin);
        layout->setSpacing(spacing);
        layout->addLayout(top, 1);
        layout->addLayout(row);

        // The text's own size, as far as the work area allows; beyond that it scrolls.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        const QSize textSize = m_text->sizeHint();
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedSize(textSize.width(), std::max(textSize.height(), iconSize));
        layout->activate();
        for (int excess; (excess = height() + frame.height() - room.height()) > 0 && scroll->height() > iconSize;) {
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            scroll->setFixedSize(textSize.width() + scroll->verticalScrollBar()->sizeHint().width(),
                                 std::max(iconSize, scroll->height() - excess));
            layout->activate();
        }

        // Centred over its owner (or on the screen), and never beyond the work area.
        const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : room;
        QRect placed(QPoint(), size() + frame);
        placed.moveCenter(over.center());
        placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())));
        placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - placed.height())));
        move(placed.topLeft());
        m_default->setFocus();
    }

    void reject() override {
        if (m_escape) done(m_escape);
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        reject();
    }
    // A button's letter alone answers, as in Windows' boxes: Y for Yes, N for No.
    void keyPressEvent(QKeyEvent* e) override {
        if (!(e->modifiers() & ~Qt::KeypadModifier))
            for (QPushButton* button : findChildren<QPushButton*>())
                if (QKeySequence::mnemonic(button->text()) == QKeySequence(Qt::ALT | Qt::Key(e->key()))) {
                    button->click();
                    return;
                }
        QDialog::keyPressEvent(e);
    }

private:
    static QStyle::StandardPixmap IconOf(UINT nType) {
        switch (nType & MB_ICONMASK) {
        case MB_ICONERROR: return QStyle::SP_MessageBoxCritical;
        case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
        case MB_ICONEXCLAMATION: return QStyle::SP_MessageBoxWarning;
        case MB_ICONINFORMATION: return QStyle::SP_MessageBoxInformation;
        default: return QStyle::SP_CustomBase;
        }
    }

    QLabel* m_text;
    QPushButton* m_default = nullptr;
    int m_escape = 0;
};

}  // namespace

int QtMessagePresenter::Show(const CString& text, UINT nType, const CString& caption) {
    // The box belongs to the window that asks: transient for it, centred on it.
    QWidget* owner = AfxQtActiveOwner() ? AfxQtActiveOwner() : QApplication::activeWindow();
    MessageBox box(owner, QString::fromUtf8(caption.str()), text, nType);
    // A stop (systemd's, Ctrl+C) closes the box: a run nobody watches must not wait for a
    // click; what it said goes to the journal.
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, &box, [&] {
        if (!AfxStopAsked()) return;
        stopWatch.stop();
        AfxWriteError(text);
        box.done(AfxEscapeAnswer(nType));
    });
    stopWatch.start(100);
    const int result = AfxQtRunModal(&box);
    return result == IDYES || result == IDNO || result == IDCANCEL ? result : IDOK;
}
