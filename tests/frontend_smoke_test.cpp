// frontend_smoke_test.cpp: starts the real program on a cartridge under an X server (run
// through xvfb-run), takes a screenshot of the whole screen after a few seconds and checks
// that the picture is on it.
//   frontend_smoke_test KESTREL IMAGE SCREENSHOT.png
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Filled in by main from the command line before the tests run.
QString program, image, screenshot;

// A pixel of the picture rather than of the greys of menus and frames.
bool colourful(QRgb pixel) {
    // Measures the gap between the strongest and weakest channel: any grey gives 0, while (200,
    // 120, 100) gives 100 and counts.
    int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    return high - low > 60;
}

// Events have to be handled while waiting: QProcess learns of the child's end through the event
// loop, so after a plain sleep its state could still read Running.
void wait(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

TEST(FrontendSmoke, TheWindowShowsTheCartridgesPicture) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config.path());
    // The process number keeps this run apart from any other Kestrel running for the same user.
    environment.insert("KESTREL_INSTANCE", "smoke-" + QString::number(QCoreApplication::applicationPid()));
    environment.insert("SDL_AUDIODRIVER", "dummy");
    environment.insert("QT_QPA_PLATFORM", "xcb");

    QProcess kestrel;
    kestrel.setProcessEnvironment(environment);
    kestrel.setProcessChannelMode(QProcess::ForwardedChannels);
    kestrel.start(program, {image});
    ASSERT_TRUE(kestrel.waitForStarted(5000));
    wait(4000);
    ASSERT_EQ(kestrel.state(), QProcess::Running) << "the program ended early, exit code " << kestrel.exitCode();

    // Window 0 stands for the whole screen. RGB32 gives four bytes a pixel, which the cast of each
    // row to QRgb below depends on.
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    kestrel.terminate();
    // The program is ended before the picture is checked, so a failed assertion does not leave it
    // running. The second wait collects it after a kill.
    if (!kestrel.waitForFinished(5000)) kestrel.kill();
    kestrel.waitForFinished(2000);

    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(screenshot));
    int colourfulPixels = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            colours.insert(row[x]);
            if (colourful(row[x])) ++colourfulPixels;
        }
    }
    EXPECT_GT(colours.size(), 2) << "the screen is all one colour";
    EXPECT_GT(colourfulPixels, 2000) << "no picture on the screen (see " << screenshot.toStdString() << ")";
}

}  // namespace

int main(int argc, char** argv) {
    // Both this call and QGuiApplication remove the options they know from argv, so argc can be
    // checked only after them.
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: frontend_smoke_test KESTREL IMAGE SCREENSHOT.png\n");
        return 2;
    }
    program = argv[1];
    image = argv[2];
    screenshot = argv[3];
    return RUN_ALL_TESTS();
}
