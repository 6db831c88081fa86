// dialogs.cpp: QMessageBox, QFileDialog, and QDialogs laid out from a template in dialog units
// (a quarter of the font's average character width, an eighth of its height).
#include "platform/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <map>

#include "platform/qt_bridge.h"

namespace kestrel::platform {
namespace {

// Builds modal dialogs from templates and funnels their input into one DialogProc. runDialog
// creates the controls, sends Init, then runs the event loop; clicks, Escape and closing arrive as
// Command, other keys and controller buttons as KeyDown. The procedure changes texts through
// setItemText and ends the loop through endDialog, whose result runDialog returns. The opaque
// Dialog handle is the TemplateDialog pointer itself, valid only until runDialog returns. Message
// boxes and the file dialog use Qt's ready-made ones.
class TemplateDialog : public QDialog {
public:
    TemplateDialog(QWidget* owner, DialogProc dialogProc) : QDialog(owner), proc(dialogProc) {}
    DialogProc proc;
    // Template controls by id, for setItemText and fitLabel. Qt's parent link owns the widgets,
    // not this map.
    std::map<int, QWidget*> items;

    Dialog* handle() { return reinterpret_cast<Dialog*>(this); }
    // Escape and the window's close request end up here. The base reject is not called, so the
    // dialog stays open until the procedure calls endDialog.
    void reject() override { proc(handle(), DialogMessage::Command, kCancel); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Escape skips the procedure's KeyDown and reaches reject through the base class. A
        // non-zero return consumes the key; zero leaves it to Qt's usual handling.
        if (event->key() != Qt::Key_Escape && proc(handle(), DialogMessage::KeyDown, keyCodeOf(*event))) return;
        QDialog::keyPressEvent(event);
    }
};

TemplateDialog* fromHandle(Dialog* dialog) { return reinterpret_cast<TemplateDialog*>(dialog); }

QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// A label whose text has grown past its width widens, and every control right of it moves over.
void fitLabel(TemplateDialog* dialog, QLabel* label) {
    // A label at x 10, 80 wide, whose text needs 100 gives 20 extra: items from x 90 on move right
    // by 20 and the dialog widens by 20. Shorter text never shrinks anything.
    int extra = label->sizeHint().width() - label->width();
    if (extra <= 0) return;
    // Taken before the resize, since the old edge decides which controls lie to the right.
    int rightEdge = label->x() + label->width();
    for (auto& [id, item] : dialog->items)
        if (item != label && item->x() >= rightEdge) item->move(item->x() + extra, item->y());
    label->resize(label->width() + extra, label->height());
    dialog->setFixedWidth(dialog->width() + extra);
}

}  // namespace

int messageBox(Window* owner, const std::string& text, const std::string& caption, Icon icon) {
    // Qt widgets may be used only on the application's thread. The queued call copies the strings
    // because the caller's may be gone by then, and it uses the main window instead of `owner`.
    if (QThread::currentThread() != qApp->thread()) {
        QMetaObject::invokeMethod(
            qApp, [text, caption, icon] { messageBox(mainWindow(), text, caption, icon); }, Qt::QueuedConnection);
        return kOk;
    }
    QMessageBox box(boxIcon(icon), QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                    toWidget(owner));
    box.exec();
    return kOk;
}

std::string openFileName(Window* owner, const std::vector<FileFilter>& filters) {
    QStringList names;
    for (const FileFilter& filter : filters) {
        QString name = QString::fromStdString(filter.name);
        // Qt reads the pattern from the parentheses, so a name "Images" with pattern "*.bin"
        // becomes "Images (*.bin)". A name that already has a parenthesis is used unchanged.
        names << (name.contains('(') ? name : name + " (" + QString::fromStdString(filter.pattern) + ")");
    }
    QString chosen = QFileDialog::getOpenFileName(toWidget(owner), QString(), QString(), names.join(";;"));
    // Converts to the byte encoding used for file names; a cancelled dialog's null string becomes
    // empty.
    return QFile::encodeName(chosen).toStdString();
}

int runDialog(Window* owner, const DialogTemplate& dialogTemplate, DialogProc proc) {
    // Lives on the stack for the whole modal run, so the lambdas below can capture it by
    // reference.
    TemplateDialog dialog(toWidget(owner), proc);
    if (dialogTemplate.caption.empty()) {
        dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        dialog.setStyleSheet("QDialog { border: 1px solid palette(shadow); }");
    } else {
        dialog.setWindowTitle(QString::fromStdString(dialogTemplate.caption));
    }
    QFont font(QString::fromStdString(dialogTemplate.font), dialogTemplate.pointSize);
    dialog.setFont(font);
    QFontMetricsF metrics(font);
    // With an average character width of 6 pixels, 40 units give 60 pixels; fractions are cut off.
    auto x = [&](int units) { return static_cast<int>(units * metrics.averageCharWidth() / 4); };
    auto y = [&](int units) { return static_cast<int>(units * metrics.height() / 8); };

    for (const DialogControl& control : dialogTemplate.controls) {
        QString text = QString::fromStdString(control.text);
        QWidget* item;
        if (control.kind == DialogControl::Button) {
            auto* button = new QPushButton(text, &dialog);
            // Otherwise Enter would press whichever button has the focus instead of staying
            // available as a key.
            button->setAutoDefault(false);
            // Copied because the click handler outlives this pass of the loop.
            int id = control.id;
            QObject::connect(button, &QPushButton::clicked, [&dialog, id] {
                dialog.proc(dialog.handle(), DialogMessage::Command, static_cast<uint32_t>(id));
            });
            item = button;
        } else {
            item = new QLabel(text, &dialog);
        }
        item->setObjectName(QString::number(control.id));
        item->setGeometry(x(control.x), y(control.y), x(control.width), y(control.height));
        // With a repeated id the last control wins here; the earlier one stays visible but cannot
        // be reached by id.
        dialog.items[control.id] = item;
    }
    int height = y(dialogTemplate.height);
    if (dialogTemplate.okCancel) {
        // This row is not entered in `items`, so setItemText and fitLabel do not touch it.
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted,
                         [&dialog] { dialog.proc(dialog.handle(), DialogMessage::Command, kOk); });
        // Goes through the override, so Cancel reaches the procedure as the same kCancel command
        // as Escape.
        QObject::connect(buttons, &QDialogButtonBox::rejected, [&dialog] { dialog.reject(); });
        buttons->adjustSize();
        buttons->setGeometry(x(4), height, x(dialogTemplate.width - 8), buttons->sizeHint().height());
        height += buttons->sizeHint().height() + y(4);
    }
    dialog.setFixedSize(x(dialogTemplate.width), height);

    // Game-controller buttons reach the dialog as key presses while it runs.
    PressListener previous = setControllerPressListener(
        [&dialog](uint32_t code) { dialog.proc(dialog.handle(), DialogMessage::KeyDown, code); });
    // Sent once all controls exist and the size is set, so the procedure can fill in labels and
    // have them widen the dialog before it is shown.
    proc(dialog.handle(), DialogMessage::Init, 0);
    int result = dialog.exec();
    setControllerPressListener(previous);
    return result;
}

void setItemText(Dialog* dialog, int id, const std::string& text) {
    TemplateDialog* shown = fromHandle(dialog);
    auto found = shown->items.find(id);
    // An unknown id is ignored.
    if (found == shown->items.end()) return;
    if (auto* label = qobject_cast<QLabel*>(found->second)) {
        label->setText(QString::fromStdString(text));
        fitLabel(shown, label);
    } else if (auto* button = qobject_cast<QPushButton*>(found->second)) {
        // Unlike a label, a button keeps its size.
        button->setText(QString::fromStdString(text));
    }
}

// Calls done directly and so bypasses the reject override; the procedure gets no further kCancel.
void endDialog(Dialog* dialog, int result) { fromHandle(dialog)->done(result); }

Window* asWindow(Dialog* dialog) { return toWindow(fromHandle(dialog)); }

}  // namespace kestrel::platform
