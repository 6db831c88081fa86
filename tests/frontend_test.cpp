// frontend_test.cpp: the front end's logic against the real widgets (offscreen platform, the
// dummy sound driver): menus and commands, the emulation's states, the boxes, settings, the
// key dialogs, the frame copy, the controller read and the single instance.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "core/cartridge.h"
#include "core/machine.h"
#include "frontend/display_output.h"
#include "frontend/input.h"
#include "frontend/settings.h"
#include "frontend/shell.h"
#include "frontend/sound_output.h"
#include "machine_fixture.h"
#include "platform/buttons.h"
#include "platform/display.h"
#include "platform/settings_store.h"
#include "platform/threads.h"
#include "platform/window.h"

namespace kestrel::frontend {
namespace {

using testing::Image;
using platform::Message;

// Handles events at least once, even for 0 ms, and keeps the widgets alive while time passes.
void processFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    } while (clock.elapsed() < ms);
}

// A program that counts in $10 without end, after storing `mark` in $11.
Image countingImage(uint8_t mark) {
    // LDA #mark, STA $11, then INC $10 and a JMP back to the INC at $8004. The mark is stored once
    // per start, so it tells which image was run, and the moving counter tells that the emulation
    // is running.
    return Image::withProgram({0xA9, mark, 0x85, 0x11, 0xE6, 0x10, 0x4C, 0x04, 0x80});
}

// Gives null when no main window is visible; action and openPopup use the result unchecked, so
// they need a visible window.
QMainWindow* window() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(widget); main && main->isVisible()) return main;
    return nullptr;
}

// Menu items are found by the command number kept in their data, not by their text, which may
// change or be in another language.
QAction* action(int command) {
    for (QAction* candidate : window()->findChildren<QAction*>())
        if (candidate->data().toInt() == command) return candidate;
    return nullptr;
}

QMenu* openPopup(int button) {
    QMenu* menu = action(button)->menu();
    // popup returns at once, unlike exec, so the test can look at the open menu and hide it
    // itself.
    menu->popup(QPoint(10, 10));
    return menu;
}

// Answers whatever modal window comes up next with the first step, the one after with the
// second, ...; every message box is noted and closed with OK.
struct ModalScript {
    struct Box {
        QString text;
        QMessageBox::Icon icon;
    };
    std::vector<Box> boxes;
    std::vector<std::function<void(QWidget*)>> steps;
    QTimer timer;

    ModalScript() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A window can stay up for several ticks; the mark makes sure it is handled once.
            if (!modal || modal->property("answered").toBool()) return;
            modal->setProperty("answered", true);
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes.push_back({box->text(), box->icon()});
                EXPECT_EQ(box->windowTitle(), "Kestrel");
                box->button(QMessageBox::Ok)->click();
            } else if (!steps.empty()) {
                // The step is taken off the list before it runs, so a further window opened
                // because of it meets the next step and not the same one again.
                auto step = steps.front();
                steps.erase(steps.begin());
                step(modal);
            }
        });
        timer.start(20);
    }
};

class Frontend : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a settings file each test starts from the defaults. The globals below outlive a
        // test and are put back by hand.
        QFile::remove(QString::fromStdString(platform::settingsFile()));
        soundEnabled = 1;
        romPath.clear();
        ASSERT_EQ(createMainWindow(), 1);
        ASSERT_NE(window(), nullptr);
    }
    void TearDown() override {
        // A test may have ended the program through its Exit command; then there is no window left
        // to close.
        if (mainWindow) {
            mainWindowProc(Message::Close, 0);
            EXPECT_TRUE(messageLoopEnds());
        }
    }

    // The window's end quits the message loop, which runs here until it does.
    static bool messageLoopEnds() {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
        // If the loop is not quit within five seconds it ends with code 1 and the caller sees
        // false, rather than the run hanging.
        guard.start(5000);
        return QApplication::exec() == 0;
    }

    // Writes the image and starts it as the program would with it on the command line.
    void start(const Image& image, const std::string& name = "game.nes") {
        // The path is set first because startUp asks for a file when it is empty.
        romPath = testing::writeFile(name, image.fileBytes());
        ASSERT_EQ(startUp(), 1);
        ASSERT_EQ(startEmulation(), 1);
    }

    // The counter in $10, read while the emulation is paused, a little apart.
    bool advancesWhileRunning() {
        // Pausing around each read keeps the emulation from changing the counter meanwhile. The
        // emulation is left running whatever the result, so call this only where that is wanted.
        pauseEmulation();
        uint8_t before = WorkRam[0x10];
        resumeEmulation();
        processFor(100);
        pauseEmulation();
        bool advanced = WorkRam[0x10] != before;
        resumeEmulation();
        return advanced;
    }

    bool pausedAndParked() {
        if (emulationRunning != 0) return false;
        // The flag alone would not show that the emulation has really stopped, so the counter must
        // also stand still for 60 ms.
        uint8_t before = WorkRam[0x10];
        processFor(60);
        return WorkRam[0x10] == before;
    }
};

TEST_F(Frontend, OpeningAPopupPausesAndSetsTheCheckMarksTheResumeButtonContinues) {
    start(countingImage(1));
    ASSERT_TRUE(advancesWhileRunning());
    clipEnabled = 1;

    QMenu* options = openPopup(40025);
    EXPECT_TRUE(pausedAndParked());
    // frameSkip is 0 here, which belongs to the first of the eight items, 40013 to 40020.
    EXPECT_TRUE(action(40013)->isChecked());
    for (int command = 40014; command <= 40020; ++command) EXPECT_FALSE(action(command)->isChecked()) << command;
    EXPECT_TRUE(action(kCommandSound)->isChecked());
    EXPECT_TRUE(action(kCommandClip)->isChecked());

    options->hide();  // dismissed without a command: still paused
    EXPECT_TRUE(pausedAndParked());
    action(kCommandResume)->trigger();
    EXPECT_EQ(emulationRunning, 1);
    EXPECT_TRUE(advancesWhileRunning());
}

TEST_F(Frontend, FrameSkipItemsStoreTheirPositionAndShowTheCheckNextTime) {
    start(countingImage(1));
    openPopup(40025)->hide();
    action(40019)->trigger();  // "8"
    // The item's position is stored, not the number on its label: 40019 - 40013 = 6, though the
    // text is "8".
    EXPECT_EQ(frameSkip, 6);
    EXPECT_EQ(emulationRunning, 1);

    // The check marks are set as the popup opens, so it has to be opened again to show the new
    // choice.
    openPopup(40025)->hide();
    for (int command = 40013; command <= 40020; ++command)
        EXPECT_EQ(action(command)->isChecked(), command == 40019) << command;
    EXPECT_EQ(action(40019)->text(), "8");
    EXPECT_EQ(action(40020)->text(), "10");
}

TEST_F(Frontend, SoundAndClipToggleAndTheEmulationKeepsRunning) {
    start(countingImage(1));
    ASSERT_TRUE(soundOutputOpen()) << "the dummy sound driver should open";
    // Sound starts switched on, so three toggles give off, on, off. The emulation must advance in
    // each state, also with no sound output to pace it.
    for (uint32_t expected : {0u, 1u, 0u}) {
        openPopup(40025)->hide();
        action(kCommandSound)->trigger();
        EXPECT_EQ(soundEnabled, expected);
        EXPECT_EQ(soundOutputOpen(), expected == 1);
        EXPECT_TRUE(advancesWhileRunning()) << "blocked after sound " << expected;
    }
    for (uint8_t expected : {1, 0}) {
        openPopup(40025)->hide();
        action(kCommandClip)->trigger();
        EXPECT_EQ(clipEnabled, expected);
    }
}

TEST_F(Frontend, ResetReadsTheImageAgain) {
    start(countingImage(0x11));
    pauseEmulation();
    EXPECT_EQ(WorkRam[0x11], 0x11);
    // The file changes while the old image is still loaded. Finding $22 in $11 after the reset
    // shows that the file was read again and not just the old image restarted.
    testing::writeFile("game.nes", countingImage(0x22).fileBytes());

    openPopup(40021)->hide();
    action(kCommandReset)->trigger();
    EXPECT_TRUE(platform::threadExists());
    pauseEmulation();
    EXPECT_EQ(WorkRam[0x11], 0x22);
}

TEST_F(Frontend, ResetOnAnImageThatHasBecomeUnreadableWarnsAndLeavesTheWindowIdle) {
    start(countingImage(1));
    std::remove(romPath.c_str());
    ModalScript script;
    openPopup(40021)->hide();
    action(kCommandReset)->trigger();
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, "未対応のファイルです");
    EXPECT_EQ(script.boxes[0].icon, QMessageBox::Warning);
    // The failed reset ends the emulation's thread but not the program: the window stays, and the
    // commands tried below must cope with there being no emulation.
    EXPECT_FALSE(platform::threadExists());
    EXPECT_NE(mainWindow, nullptr);

    openPopup(40021)->hide();
    action(kCommandProperties)->trigger();  // no emulation: nothing
    action(kCommandResume)->trigger();      // resumes nothing
    processFor(100);
    // Still one box: Properties showed nothing, since there is no cartridge to describe.
    EXPECT_EQ(script.boxes.size(), 1u);
    EXPECT_NE(window(), nullptr);
}

TEST_F(Frontend, AnUnsupportedMapperShowsTheErrorThenTheWarning) {
    Image image = countingImage(1);
    image.header[6] = 0xC0;  // mapper 12
    romPath = testing::writeFile("mapper12.nes", image.fileBytes());
    ASSERT_EQ(startUp(), 1);
    ModalScript script;
    EXPECT_EQ(startEmulation(), 0);
    // Two boxes in this order: the first names the mapper, the second is the general warning that
    // also appears for a file that cannot be read.
    ASSERT_EQ(script.boxes.size(), 2u);
    EXPECT_EQ(script.boxes[0].text, "Mapper #12 is unsupported.\n");
    EXPECT_EQ(script.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(script.boxes[1].text, "未対応のファイルです");
    EXPECT_EQ(script.boxes[1].icon, QMessageBox::Warning);
    EXPECT_FALSE(platform::threadExists());
    EXPECT_FALSE(soundOutputOpen());
}

TEST_F(Frontend, PropertiesOfACharacterRamImageWith128KBOfPrg) {
    Image image;
    // Counted in units of 16 KB: 8 x 16 KB = 128 KB, which is the $20000 bytes of prg below. A
    // count of 0 in the next byte means that the cartridge has character RAM, so chr must be empty
    // to match the header.
    image.header[4] = 8;
    image.header[5] = 0;
    image.header[6] = 0x20;  // mapper 2, horizontal mirroring
    image.prg.assign(0x20000, 0xEA);
    image.chr.clear();
    start(image);
    ModalScript script;
    openPopup(40021)->hide();
    action(kCommandProperties)->trigger();
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(script.boxes[0].text,
              "Mapper\t2\nPRG ROM\t128KB\nCHR ROM\t0KB\nMirroring\tH\nSRAM\t\tNo\n4 Screen\tNo\nTrainer\t\tNo");
    EXPECT_EQ(emulationRunning, 1);

    openPopup(40021)->hide();
    action(kCommandVersion)->trigger();
    ASSERT_EQ(script.boxes.size(), 2u);
    // Checks just the start and end, so a new version number does not break the test.
    EXPECT_TRUE(script.boxes[1].text.startsWith("Kestrel v"));
    EXPECT_TRUE(script.boxes[1].text.endsWith("\nA portable NES emulator"));
}

TEST_F(Frontend, AnEmptyCommandLineAsksForTheImageAndCancelEndsQuietly) {
    ModalScript script;
    QStringList filters;
    script.steps.push_back([&](QWidget* dialog) {
        // The file types are in one of the dialog's combo boxes; collecting the items of all of
        // them avoids depending on which one.
        for (auto* box : dialog->findChildren<QComboBox*>())
            for (int i = 0; i < box->count(); ++i) filters << box->itemText(i);
        static_cast<QDialog*>(dialog)->reject();
    });
    // SetUp has emptied romPath, which is what makes startUp ask. Cancelling gives 0 with no
    // message box.
    EXPECT_EQ(startUp(), 0);
    EXPECT_TRUE(filters.contains("NES files (*.nes)")) << filters.join("|").toStdString();
    EXPECT_TRUE(filters.contains("All files (*.*)"));
    EXPECT_TRUE(script.boxes.empty());
}

TEST_F(Frontend, SettingsDefaultsOnAnEmptyStoreAndAllTwelveValuesAfterExit) {
    start(countingImage(1));
    EXPECT_EQ(frameSkip, 0);
    EXPECT_EQ(soundEnabled, 1u);
    EXPECT_EQ(clipEnabled, 0);
    platform::DefaultKeys keys = platform::defaultKeys();
    // Eight keys come from the platform; the last place is Exit, which starts unbound as 0.
    const uint32_t expected[9] = {keys.a, keys.b, keys.start, keys.c, keys.up, keys.down, keys.left, keys.right, 0};
    for (int i = 0; i < kBindingCount; ++i) EXPECT_EQ(keyBindings[i], expected[i]) << KeyNames[i];

    frameSkip = 3;
    soundEnabled = 0;
    clipEnabled = 1;
    // A different value for each key, $100 upwards, so that two bindings saved under each other's
    // names would be noticed.
    for (int i = 0; i < kBindingCount; ++i) keyBindings[i] = 0x100 + i;
    openPopup(40021)->hide();
    action(kCommandExit)->trigger();
    EXPECT_TRUE(messageLoopEnds());
    EXPECT_EQ(mainWindow, nullptr);

    // Reads the file directly rather than through loadSettings, so an error made the same way in
    // saving and loading cannot hide.
    QSettings store(QString::fromStdString(platform::settingsFile()), QSettings::IniFormat);
    EXPECT_EQ(store.value("Software/Kestrel2003/FrameSkip").toString(), "3");
    EXPECT_EQ(store.value("Software/Kestrel2003/Sound").toString(), "0");
    EXPECT_EQ(store.value("Software/Kestrel2003/Clip").toString(), "1");
    for (int i = 0; i < kBindingCount; ++i)
        EXPECT_EQ(store.value(QString("Software/Kestrel2003/Key/") + KeyNames[i]).toUInt(), 0x100u + i) << KeyNames[i];

    // Everything is overwritten first, so the checks after loadSettings can pass only with values
    // that came from the file.
    frameSkip = 0;
    soundEnabled = 1;
    clipEnabled = 0;
    for (uint32_t& binding : keyBindings) binding = 7;
    loadSettings();
    EXPECT_EQ(frameSkip, 3);
    EXPECT_EQ(soundEnabled, 0u);
    EXPECT_EQ(clipEnabled, 1);
    for (int i = 0; i < kBindingCount; ++i) EXPECT_EQ(keyBindings[i], 0x100u + i);
}

TEST_F(Frontend, StoredValuesOfAnyKindAreReadAsThirtyTwoBitNumbersOrLeftAlone) {
    // A number is read as 32 bits and its low 16 are kept: -1 becomes $FFFFFFFF and then $FFFF.
    // 4294967296 is 2^32 and does not fit, so like text, a list or an empty value it leaves the
    // setting as it was.
    struct Case {
        QVariant stored;
        uint16_t frameSkip;
    } cases[] = {
        {9, 9}, {"12", 12}, {-1, 0xFFFF}, {"4294967296", 5}, {"lots", 5}, {QStringList{"1", "2"}, 5}, {"", 5},
    };
    for (const Case& c : cases) {
        {
            // The inner block matters: QSettings writes its changes out when it is destroyed,
            // before loadSettings reads the file.
            QSettings store(QString::fromStdString(platform::settingsFile()), QSettings::IniFormat);
            store.setValue("Software/Kestrel2003/FrameSkip", c.stored);
        }
        // 5 marks "left alone" and differs from each value that a readable entry would give.
        frameSkip = 5;
        loadSettings();
        EXPECT_EQ(frameSkip, c.frameSkip) << c.stored.toString().toStdString();
    }
}

TEST_F(Frontend, AStoredFrameSkipOfNineIsKeptAndNoItemIsChecked) {
    {
        QSettings store(QString::fromStdString(platform::settingsFile()), QSettings::IniFormat);
        store.setValue("Software/Kestrel2003/FrameSkip", 9);
    }
    start(countingImage(1));
    // 9 lies beyond the eight positions 0 to 7. It is neither cut down nor reset, so no item
    // matches it.
    EXPECT_EQ(frameSkip, 9);
    openPopup(40025)->hide();
    for (int command = 40013; command <= 40020; ++command) EXPECT_FALSE(action(command)->isChecked()) << command;
}

// The dialog's controls carry their number as object name: for binding i the label is 1001 + i,
// the capture button 1021 + i and the delete button 1031 + i. Start is binding 3, so its label is
// 1004 and its capture button 1024.
QPushButton* button(QWidget* dialog, int id) { return dialog->findChild<QPushButton*>(QString::number(id)); }
QString label(QWidget* dialog, int id) { return dialog->findChild<QLabel*>(QString::number(id))->text(); }

TEST_F(Frontend, TheKeyDialogCapturesDeletesAndKeepsItsChangesOnlyOnOk) {
    struct Case {
        const char* name;
        QDialogButtonBox::StandardButton finish;
        bool kept;
    } cases[] = {{"ok", QDialogButtonBox::Ok, true}, {"cancel", QDialogButtonBox::Cancel, false}};
    start(countingImage(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t before[kBindingCount];
        std::copy(std::begin(keyBindings), std::end(keyBindings), before);
        QStringList seen;
        ModalScript script;
        script.steps.push_back([&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "ｷｰ設定");
            seen << label(dialog, 1001) << label(dialog, 1009);
            // Put off until this tick of the script's timer has returned. The clicks below block
            // while a capture window is open, and the timer must be free to fire again to answer
            // it.
            QTimer::singleShot(0, [dialog, &seen, &c] {
                button(dialog, 1022)->click();  // B: capture, answered below
                seen << label(dialog, 1002);
                button(dialog, 1024)->click();  // Start: capture cancelled with Escape
                seen << label(dialog, 1004);
                button(dialog, 1031)->click();  // delete A
                seen << label(dialog, 1001);
                dialog->findChild<QDialogButtonBox*>()->button(c.finish)->click();
            });
        });
        // The two capture steps are used in the order of the clicks above: K for B, then Escape
        // for Start.
        script.steps.push_back([](QWidget* capture) {
            EXPECT_TRUE(capture->findChild<QLabel*>()->text() == "設定するｷｰを押してください");
            QTest::keyClick(capture, Qt::Key_K);
        });
        script.steps.push_back([](QWidget* capture) { QTest::keyClick(capture, Qt::Key_Escape); });
        openPopup(40025)->hide();
        action(kCommandKeySettings)->trigger();

        // Five labels mean that the dialog was worked through to the end; with fewer, the indexing
        // below would go out of range.
        ASSERT_EQ(seen.size(), 5);
        EXPECT_EQ(seen[0], QString::asprintf("A :\t0x%X", before[0]));
        EXPECT_EQ(seen[1], "Exit :\t0x0");
        EXPECT_EQ(seen[2], "B :\t0x4B");
        EXPECT_EQ(seen[3], QString::asprintf("Start :\t0x%X", before[3]));
        EXPECT_EQ(seen[4], "A :\t0x0");
        // The labels change at once in both cases, but the bindings themselves may change only
        // when the dialog ends with OK. 0 is a deleted key.
        EXPECT_EQ(keyBindings[0], c.kept ? 0u : before[0]);
        EXPECT_EQ(keyBindings[1], c.kept ? uint32_t(Qt::Key_K) : before[1]);
        EXPECT_EQ(keyBindings[3], before[3]);
        EXPECT_EQ(emulationRunning, 1);
        if (c.kept) {  // back for the next case
            keyBindings[0] = before[0];
            keyBindings[1] = before[1];
        }
    }
}

TEST_F(Frontend, ReadPadsSetsTheBitsOfEveryBindingOfAHeldKeyAndExitPauses) {
    // A path that is not empty keeps startUp from asking for a file; the emulation is not started,
    // so the file need not exist.
    romPath = "unused.nes";
    ASSERT_EQ(startUp(), 1);
    keyBindings[0] = keyBindings[1] = Qt::Key_K;  // A and B on one key
    keyBindings[7] = 0xFFFFFFFF;                  // any code may be bound
    keyBindings[kExitBinding] = Qt::Key_Escape;
    QTest::keyPress(window(), Qt::Key_K);
    QTest::keyPress(window(), Qt::Key_Left);
    // pad2 and system start at 1 to show that readPads overwrites its outputs rather than adding
    // bits to them.
    uint32_t pad1 = 0, pad2 = 1, system = 1;
    readPads(pad1, pad2, system);
    // Bit i belongs to binding i: K gives bits 0 and 1 ($03) and Left gives bit 6 ($40), together
    // $43.
    EXPECT_EQ(pad1, 0x43u);
    EXPECT_EQ(pad2, 0u);
    EXPECT_EQ(system, 0u);

    // Set by hand, as no emulation was started; it gives the Exit key something to clear. The
    // check waits for events to be handled, so the pause need not happen inside readPads.
    emulationRunning = 1;
    QTest::keyPress(window(), Qt::Key_Escape);
    readPads(pad1, pad2, system);
    processFor(20);
    EXPECT_EQ(emulationRunning, 0) << "the Exit key pauses";
    // Lets go of the keys so that they do not count as held in a later test.
    QTest::keyRelease(window(), Qt::Key_K);
    QTest::keyRelease(window(), Qt::Key_Left);
}

TEST_F(Frontend, DisplayFrameCopiesTheShownColumnsAsFiveSixFive) {
    romPath = "unused.nes";
    ASSERT_EQ(startUp(), 1);
    auto* screen = reinterpret_cast<uint16_t*>(platform::beginDraw());
    ASSERT_NE(screen, nullptr);
    // Red and green move up one bit and blue stays, leaving the lowest green bit 0: $7FFF gives
    // $FFC0 + $1F = $FFDF. Bit 15 of a pixel is shifted out, so the marker has no effect. Columns
    // 0 to 7 and 248 to 255 are not shown, which leaves 240 of 256.
    struct Case {
        const char* name;
        std::function<uint16_t(int column)> pixel;
        uint16_t shown;
    } cases[] = {
        {"white", [](int) { return uint16_t(0x7FFF); }, 0xFFDF},
        {"marker bit", [](int) { return uint16_t(0x8000 | 0x5294); }, ((0x5294 & 0xFFE0) << 1) | 0x14},
        {"edges only", [](int column) { return uint16_t(column < 8 || column >= 248 ? 0x7FFF : 0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that none of the cases produces, so any write outside the picture's rows is
        // seen.
        std::fill(screen, screen + 240 * 320, 0x1234);
        for (auto& row : FrameBuffer)
            for (int column = 0; column < 256; ++column) row[column] = c.pixel(column);
        displayFrame();
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x) {
                // The picture's 240 lines fill rows 26 to 265 of the 320; those above and below
                // must keep the fill value.
                uint16_t expected = y >= 26 && y < 266 ? c.shown : 0x1234;
                ASSERT_EQ(screen[y * 240 + x], expected) << "row " << y << " column " << x;
            }
    }
    platform::suspendDisplay();
    EXPECT_EQ(platform::beginDraw(), nullptr) << "a paused display gives no screen";
}

TEST_F(Frontend, ASecondStartAsksTheFirstToRaiseItselfAndExitsZero) {
    QProcess second;
    // The child inherits this process's environment, including the instance name set in main, and
    // so finds this window as the running instance. While waiting, the test must keep handling
    // events to be able to answer it.
    second.start(KESTREL_PROGRAM, {"some image.nes"});
    ASSERT_TRUE(second.waitForStarted(5000));
    QElapsedTimer clock;
    clock.start();
    while (second.state() != QProcess::NotRunning && clock.elapsed() < 20000) processFor(20);
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished(2000);
        FAIL() << "the second start did not end";
    }
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
}

}  // namespace
}  // namespace kestrel::frontend

int main(int argc, char** argv) {
    // Real widgets without a screen, no sound hardware, a settings folder and an instance name
    // of this process's own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The environment is set before initApplication, because Qt picks its platform when the
    // application object is made.
    qputenv("SDL_AUDIODRIVER", "dummy");
    std::string config = kestrel::testing::scratchPath("config");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
    qputenv("KESTREL_INSTANCE", "test-" + QByteArray::number(QCoreApplication::applicationPid()));
    // A modal window nobody answers would wait for ever: end the run instead.
    std::thread([] {
        // Runs on its own thread, so it works even while the main thread is stuck in a modal
        // window. _Exit ends the process without destructors, which could themselves wait on that
        // thread.
        std::this_thread::sleep_for(std::chrono::minutes(2));
        std::fprintf(stderr, "frontend_tests: still running after two minutes, giving up\n");
        std::_Exit(3);
    }).detach();
    testing::InitGoogleTest(&argc, argv);
    kestrel::platform::initApplication(argc, argv);
    return RUN_ALL_TESTS();
}
