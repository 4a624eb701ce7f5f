#pragma once
// A tiny HTTP server on 127.0.0.1 for the update check's tests: each request is
// answered by a script, in the test's own thread.
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>

class LocalHttpServer {
public:
    // Gets the socket and the request head (request line and headers).
    using Responder = std::function<void(QTcpSocket* socket, const QByteArray& head)>;

    explicit LocalHttpServer(Responder responder) : m_responder(std::move(responder))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                auto head = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
                    if (head->endsWith("\r\n\r\n"))
                        return; // answered already
                    *head += socket->readAll();
                    const int end = head->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    head->truncate(end + 4);
                    requests << *head;
                    m_responder(socket, *head);
                });
            }
        });
    }

    bool listening() const { return m_server.isListening(); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

    // A whole answer, then the connection closes.
    static void answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& body,
                       const QByteArray& extraHeaders = QByteArray())
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
        socket->disconnectFromHost();
    }

    // A body of `total` bytes sent a piece at a time, as fast as the client takes it;
    // sentBytes tells how far it got.
    void stream(QTcpSocket* socket, qint64 total, bool announceLength)
    {
        QByteArray header = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
        if (announceLength)
            header += "Content-Length: " + QByteArray::number(total) + "\r\n";
        socket->write(header + "\r\n");
        auto more = [this, socket, total] {
            const QByteArray piece(64 * 1024, 'x');
            while (sentBytes < total && socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < 256 * 1024)
                sentBytes += socket->write(piece.left(int(qMin<qint64>(piece.size(), total - sentBytes))));
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    int connections = 0;
    QList<QByteArray> requests;
    qint64 sentBytes = 0;

private:
    QTcpServer m_server;
    Responder m_responder;
};
