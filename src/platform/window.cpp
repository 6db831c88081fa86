// window.cpp: the Qt application and the main window: a menu bar from its description, each
// action carrying its command number, and the window's events turned into messages.
#include "platform/window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <map>

#include "platform/qt_bridge.h"

namespace kestrel::platform {
namespace {

// Turns Qt events into calls of one window procedure: menu actions send Command with their number,
// an opening pop-up sends MenuPopup, and a close request, a left click or the loss of activation
// sends its own message. initApplication must run first, then createWindow, whose Create message
// lets the procedure build the menu bar. Menu handlers and posted messages test the global window
// before they call the procedure, and commandActions leads from a command number to the action
// that checkMenuItem marks. A close request is only reported; the window goes when destroyWindow
// is called.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(WindowProc windowProc) : proc(windowProc) {}
    WindowProc proc;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();  // the procedure decides, as it does for a posted close
        proc(Message::Close, 0);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) proc(Message::Tap, 0);
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange && !isActiveWindow()) proc(Message::KillFocus, 0);
        QMainWindow::changeEvent(event);
    }
};

QApplication* application = nullptr;
MainWindow* window = nullptr;
std::map<int, QAction*> commandActions;

void addItems(QMenu* menu, const std::vector<MenuItem>& items);

QMenu* addPopup(QMenu* menu, QMenuBar* bar, const std::string& text, const std::vector<MenuItem>& items) {
    QString title = QString::fromStdString(text);
    QMenu* popup = menu ? menu->addMenu(title) : bar->addMenu(title);
    QObject::connect(popup, &QMenu::aboutToShow, [] {
        if (window) window->proc(Message::MenuPopup, 0);
    });
    addItems(popup, items);
    return popup;
}

void addItems(QMenu* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        // Tested before the empty text, so a sub-menu without a title is not taken for a
        // separator.
        if (!item.items.empty()) {
            addPopup(menu, nullptr, item.text, item.items);
        } else if (item.text.empty()) {
            menu->addSeparator();
        } else {
            QAction* action = menu->addAction(QString::fromStdString(item.text));
            int command = item.command;
            action->setData(command);
            QObject::connect(action, &QAction::triggered, [command] {
                if (window) window->proc(Message::Command, command);
            });
            // When a command number is repeated, the last action added wins here, so checkMenuItem
            // marks only that one, though each still sends the command.
            commandActions[command] = action;
        }
    }
}

}  // namespace

QWidget* toWidget(Window* handle) { return reinterpret_cast<QWidget*>(handle); }
Window* toWindow(QWidget* widget) { return reinterpret_cast<Window*>(widget); }

void initApplication(int& argc, char** argv) {
    application = new QApplication(argc, argv);
    QApplication::setApplicationName("Kestrel");
    QApplication::setQuitOnLastWindowClosed(false);  // the window procedure ends the loop
    QFont::insertSubstitutions(QString::fromUtf8("ＭＳ Ｐゴシック"), {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"});
    watchKeys();
}

std::string commandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

Window* createWindow(const std::string& title, WindowProc proc) {
    if (window || !application) return nullptr;
    window = new MainWindow(proc);
    window->setWindowTitle(QString::fromStdString(title));
    window->setCentralWidget(createScreenView(window));
    auto* fullScreen = new QShortcut(QKeySequence(Qt::Key_F11), window);
    QObject::connect(fullScreen, &QShortcut::activated, [] {
        // The exclusive or flips only the full-screen bit, so a maximized window is maximized
        // again afterwards.
        window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
    });
    // The global window is already set, so the procedure can call createMenuBar here, and the bar
    // then counts in the size hint below.
    proc(Message::Create, 0);
    window->resize(window->sizeHint());  // the picture at its default scale below the menu bar
    window->show();
    return toWindow(window);
}

Window* mainWindow() { return toWindow(window); }

bool createMenuBar(const MenuBarDescription& menu) {
    if (!window) return false;
    QMenuBar* bar = window->menuBar();
    for (const MenuBarButton& button : menu.buttons) {
        // An index outside popups, such as the default -1, makes a plain button. Pop-up titles are
        // not entered in commandActions, so checkMenuItem cannot mark them.
        if (button.popup >= 0 && button.popup < static_cast<int>(menu.popups.size())) {
            addPopup(nullptr, bar, button.text, menu.popups[button.popup])->menuAction()->setData(button.command);
        } else {
            QAction* action = bar->addAction(QString::fromStdString(button.text));
            int command = button.command;
            action->setData(command);
            QObject::connect(action, &QAction::triggered, [command] {
                if (window) window->proc(Message::Command, command);
            });
            commandActions[command] = action;
        }
    }
    return true;
}

void destroyMenuBar() {
    if (window) window->menuBar()->clear();
    commandActions.clear();
}

void checkMenuItem(int command, bool checked) {
    auto found = commandActions.find(command);
    if (found == commandActions.end()) return;
    // setChecked does not emit triggered, so marking an item sends no Command back to the
    // procedure.
    found->second->setCheckable(true);
    found->second->setChecked(checked);
}

void postMessage(Message message, int param) {
    // Queued even when called on the window thread, so the procedure runs later from the event
    // loop; a message that finds the window gone is dropped.
    QMetaObject::invokeMethod(
        application, [message, param] {
            if (window) window->proc(message, param);
        },
        Qt::QueuedConnection);
}

void raiseWindow() {
    if (!window) return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void destroyWindow() {
    if (!window) return;
    MainWindow* closing = window;
    closing->proc(Message::Destroy, 0);
    // Cleared after Destroy, so the procedure still has its window during that message, and before
    // the deletion, so later posts are dropped.
    window = nullptr;
    commandActions.clear();
    closing->hide();
    // The deletion waits for the event loop, because this may be running inside one of the
    // window's own event handlers.
    closing->deleteLater();
}

int runMessageLoop() { return QApplication::exec(); }
// Posted, so that the loop ends once the message being handled is done.
void quitMessageLoop(int code) {
    // Goes through the same queue as postMessage, so messages posted earlier are handled before
    // the loop ends.
    QMetaObject::invokeMethod(application, [code] { QApplication::exit(code); }, Qt::QueuedConnection);
}

}  // namespace kestrel::platform
