// instance.cpp: the local socket of the running copy. Its name is made from the window class
// and the user id, plus $KESTREL_INSTANCE when set (tests run copies side by side with it).
#include "platform/instance.h"

#include <unistd.h>

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>

namespace kestrel::platform {
namespace {

constexpr int kAnswerMs = 2000;
constexpr char kRaiseRequest[] = "raise\n";

QString serverName(const std::string& className) {
    QString name;
    for (QChar c : QString::fromStdString(className)) name += c.isLetterOrNumber() ? c : QChar('-');
    name += '-' + QString::number(getuid());
    QString suffix = qEnvironmentVariable("KESTREL_INSTANCE");
    if (!suffix.isEmpty()) name += '-' + suffix;
    return name;
}

}  // namespace

bool askRunningInstanceToRaise(const std::string& className) {
    QLocalSocket socket;
    socket.connectToServer(serverName(className));
    if (!socket.waitForConnected(kAnswerMs)) return false;
    socket.write(kRaiseRequest);
    socket.waitForBytesWritten(kAnswerMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kAnswerMs);
    return true;
}

bool listenForLaterInstances(const std::string& className, void (*onRaise)()) {
    auto* server = new QLocalServer(qApp);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QString name = serverName(className);
    // A name nobody answers on is left over from a copy that did not end cleanly.
    if (!server->listen(name) && (!QLocalServer::removeServer(name) || !server->listen(name))) {
        delete server;
        return false;
    }
    QObject::connect(server, &QLocalServer::newConnection, [server, onRaise] {
        while (QLocalSocket* later = server->nextPendingConnection()) {
            QObject::connect(later, &QLocalSocket::readyRead, [later, onRaise] {
                if (later->readAll().contains("raise")) onRaise();
            });
            QObject::connect(later, &QLocalSocket::disconnected, later, &QObject::deleteLater);
        }
    });
    return true;
}

}  // namespace kestrel::platform
