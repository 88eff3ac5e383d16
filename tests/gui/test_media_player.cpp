// The media player component against a small HTTP server on loopback.

#include <QApplication>
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWidget>

#include <memory>

#include "GuiTestMain.h"
#include "platform/Errors.h"
#include "platform/PlayerState.h"
#include "platform/Text.h"
#include "platform/qt/ComponentFactory.h"
#include "tvwindow/PlayerBlocks.h"

namespace {

// MPEG-1 Layer III frames of silence: 32 kbit/s, 44.1 kHz, mono, 104 bytes and 26 ms
// each; header, then side information and main data all zero.
QByteArray silentMp3(int frames) {
    QByteArray out;
    for (int i = 0; i < frames; ++i) {
        QByteArray frame(104, '\0');
        // The four bytes give the sync bits with MPEG-1 Layer III and no checksum, then 32 kbit/s
        // at 44.1 kHz without padding, then one channel. The length follows from them: 144 * 32000
        // / 44100 = 104.49, cut to 104 bytes.
        frame[0] = char(0xFF);
        frame[1] = char(0xFB);
        frame[2] = char(0x10);
        frame[3] = char(0xC0);
        out += frame;
    }
    return out;
}

// Serves "/tv/mp3.mp3"; anything else is 404. Logs every request.
class AudioHost final : public QObject {
public:
    // One answered request. A 404 is logged as well, so a test can count the attempts for a
    // missing file.
    struct Request {
        QByteArray path;
        QByteArray head;   // request line and headers
    };
    QList<Request> requests;
    // Counted on accept, before any byte is read, so a client that connects and sends nothing
    // still shows up.
    int connections = 0;
    int closedByClient = 0;
    // Whole file with its length, or its first frames only on a connection held open.
    bool holdOpen = false;
    QByteArray file = silentMp3(20);

    AudioHost() {
        // Port 0 lets the system choose a free port, which host() then reports. A failed listen is
        // noticed through listening() in init().
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is drained until
            // it returns null.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++connections;
                s->setParent(this);
                // Each connection has its own buffer, because a request's headers may arrive over
                // several reads. The lambda's copy of the pointer keeps it alive as long as the
                // connection to the signal.
                auto buffer = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    const int end = buffer->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    answer(s, buffer->left(end));
                    // Drops the head and its four-byte blank-line ending, so the next request on
                    // the same connection starts at the front of the buffer.
                    buffer->remove(0, end + 4);
                });
                connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    ++closedByClient;
                    // The socket is still emitting its signal here, so it is deleted later from
                    // the event loop instead of at once.
                    s->deleteLater();
                });
            }
        });
    }

    bool listening() const { return server_.isListening(); }
    // Host and port, as the web host's name stands in an address.
    std::string host() const {
        return "127.0.0.1:" + std::to_string(server_.serverPort());
    }

private:
    void answer(QTcpSocket* s, const QByteArray& head) {
        // The second word of "GET /tv/mp3.mp3 HTTP/1.1" is the path. A head without a second word
        // gives an empty path and so a 404.
        const QByteArray path = head.split(' ').value(1);
        requests.push_back({path, head});
        if (path != "/tv/mp3.mp3") {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        // When held open, 10 frames (1040 bytes) go out while the header promises 10485760, so the
        // client keeps waiting for the rest. The flag is read per request and must be set before
        // the player asks.
        const QByteArray body = holdOpen ? QByteArray(file.left(104 * 10)) : file;
        s->write("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " +
                 QByteArray::number(holdOpen ? 10 * 1024 * 1024 : file.size()) + "\r\n\r\n");
        s->write(body);
    }

    QTcpServer server_;
};

std::vector<std::uint8_t> block(const platform::PlayerState& s) { return s.serialise(); }

// Takes the state by value, so the caller's copy keeps its own address.
platform::PlayerState withUrl(platform::PlayerState s, const std::string& url) {
    s.URL = platform::utf8ToUtf16(url);
    return s;
}

// Searches all descendants and returns null if there is no player, which the tests use as the sign
// that nothing was opened.
QMediaPlayer* playerOf(QWidget* control) { return control->findChild<QMediaPlayer*>(); }

// The leading line break ties the match to the start of a header line, so "If-Range:" does not
// count. Lower-casing is needed because header names may come in any case.
bool hasRange(const QByteArray& head) { return head.toLower().contains("\r\nrange:"); }

}  // namespace

// QtTest runs init() before and cleanup() after each test function, and for each data row, so
// every case starts with an empty window and a server whose counters are zero. The slots ending in
// _data supply the rows for the slot of the same name.
class MediaPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void player1StartsByItself();
    void player1PlaysTheFileToItsEnd();
    void player2MakesNoRequest();
    void addressesWithoutASchemeOpenNothing_data();
    void addressesWithoutASchemeOpenNothing();
    void appliesTheStoredSettings_data();
    void appliesTheStoredSettings();
    void destroyingThePlayerEndsPlaybackAndANewOneStartsAgain();
    void aMissingFileBringsUpNoDialog();
    void aBrokenBlockMakesNoPlayer();

private:
    std::unique_ptr<QWidget> window_;   // stands for the large window
    std::unique_ptr<AudioHost> host_;
};

void MediaPlayerTest::init() {
    window_ = std::make_unique<QWidget>();
    host_ = std::make_unique<AudioHost>();
    QVERIFY(host_->listening());
}

void MediaPlayerTest::cleanup() {
    // The window goes first and takes its players with it, so no player is left using a server
    // that has already been destroyed.
    window_.reset();
    host_.reset();
}

void MediaPlayerTest::player1StartsByItself() {
    // Player 1's stored block with this host in place of the built-in one (which is
    // never asked here).
    const std::string url = "http://" + host_->host() + "/tv/mp3.mp3";
    // Only the address is replaced; the other settings pass from the stored block through parse
    // and serialise, so this also exercises that round trip.
    const auto stored = withUrl(platform::PlayerState::parse(tvwindow::player1StoredState()), url);

    QWidget* control = platform::qt::makeMediaPlayer(window_.get(), block(stored));
    QCOMPARE(control->parent(), window_.get());
    QMediaPlayer* player = playerOf(control);
    QVERIFY(player);
    QCOMPARE(player->source(), QUrl(QString::fromStdString(url)));

    // The request is sent from the event loop, which this macro keeps running while it waits. The
    // test never calls play(), so a request can only come from the stored auto-start setting.
    QTRY_COMPARE_WITH_TIMEOUT(host_->requests.size(), 1, 10000);
    QCOMPARE(host_->requests[0].path, QByteArray("/tv/mp3.mp3"));
    QVERIFY(!hasRange(host_->requests[0].head));
    QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
}

void MediaPlayerTest::player1PlaysTheFileToItsEnd() {
    QWidget* control = platform::qt::makeMediaPlayer(window_.get(),
                                                     block(tvwindow::player1State(host_->host())));
    QMediaPlayer* player = playerOf(control);
    QSignalSpy errors(player, &QMediaPlayer::errorOccurred);
    QTRY_COMPARE_WITH_TIMEOUT(player->mediaStatus(), QMediaPlayer::EndOfMedia, 15000);
    QCOMPARE(errors.count(), 0);
    // The file was played through: 20 frames of 1152 samples at 44.1 kHz last 522 ms.
    QVERIFY2(qAbs(player->position() - 522) < 60, qPrintable(QString::number(player->position())));
    // playCount 1: played once, then stopped.
    QCOMPARE(player->playbackState(), QMediaPlayer::StoppedState);
    // A repeat or a seek that opened the address again would show up as a second request.
    QCOMPARE(host_->requests.size(), 1);
}

void MediaPlayerTest::player2MakesNoRequest() {
    // Player 2 first, on this host; then a player 1 on a second host. By the time player 1's
    // request has arrived, player 2 has had its chance.
    AudioHost other;
    QWidget* second = platform::qt::makeMediaPlayer(window_.get(),
                                                    block(tvwindow::player2State(host_->host())));
    QWidget* first = platform::qt::makeMediaPlayer(window_.get(),
                                                   block(tvwindow::player1State(other.host())));
    QTRY_COMPARE_WITH_TIMEOUT(other.requests.size(), 1, 10000);
    // Waiting for the first player to finish gives the second control still more time to connect
    // before the counters are checked.
    QTRY_COMPARE_WITH_TIMEOUT(playerOf(first)->mediaStatus(), QMediaPlayer::EndOfMedia, 15000);

    // Checks connections, not requests, so even an unfinished attempt would fail the test.
    QCOMPARE(host_->connections, 0);
    // Nothing it could open: the control has no media pipeline at all.
    QVERIFY(second);
    QCOMPARE(playerOf(second), nullptr);
}

void MediaPlayerTest::addressesWithoutASchemeOpenNothing_data() {
    QTest::addColumn<QString>("address");   // %1: this host's port
    QTest::newRow("numeric host and port") << "127.0.0.1:%1/tv/mp3.mp3";
    QTest::newRow("named host and port") << "localhost:%1/tv/mp3.mp3";
    // This address has no port and so cannot lead to the test server; here the missing player is
    // the telling check, not the connection count.
    QTest::newRow("named host") << "localhost/tv/mp3.mp3";
    QTest::newRow("empty") << "";
}

void MediaPlayerTest::addressesWithoutASchemeOpenNothing() {
    QFETCH(QString, address);
    AudioHost probe;
    const QString port = QString::fromStdString(host_->host()).section(':', 1);
    QWidget* control = platform::qt::makeMediaPlayer(
        window_.get(),
        block(withUrl(tvwindow::player1State(""), QString(address).replace("%1", port).toStdString())));
    QVERIFY(control);
    QCOMPARE(playerOf(control), nullptr);

    // Serves as a clock: once this player's request has reached the probe, the control made before
    // it has had its time to connect.
    platform::qt::makeMediaPlayer(window_.get(), block(tvwindow::player1State(probe.host())));
    QTRY_COMPARE_WITH_TIMEOUT(probe.requests.size(), 1, 10000);
    QCOMPARE(host_->connections, 0);
}

// The first four columns are put into the state, the last two are what the Qt objects must then
// report.
void MediaPlayerTest::appliesTheStoredSettings_data() {
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("mute");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("playCount");
    QTest::addColumn<float>("outputVolume");
    QTest::addColumn<int>("loops");
    // Volume runs from 0 to 100 in the state and from 0 to 1 in Qt, so 50 becomes 0.5.
    QTest::newRow("stored") << 50 << false << 1.0 << 1 << 0.5f << 1;
    QTest::newRow("silent, fast, thrice") << 0 << true << 2.0 << 3 << 0.0f << 3;
    // A volume of 150 is expected to end at full output and a play count of 0 to play once. The
    // next row does the same at the lower end: -5 is silent and -2 plays once.
    QTest::newRow("above the scale") << 150 << false << 0.5 << 0 << 1.0f << 1;
    QTest::newRow("below the scale") << -5 << false << 1.0 << -2 << 0.0f << 1;
}

void MediaPlayerTest::appliesTheStoredSettings() {
    QFETCH(int, volume);
    QFETCH(bool, mute);
    QFETCH(double, rate);
    QFETCH(int, playCount);
    QFETCH(float, outputVolume);
    QFETCH(int, loops);
    platform::PlayerState s = tvwindow::player1State(host_->host());
    s.volume = volume;
    s.mute = mute;
    s.rate = rate;
    s.playCount = playCount;
    // Keeps playback from starting, so the stopped state checked at the end cannot depend on
    // timing.
    s.autoStart = false;
    QMediaPlayer* player = playerOf(platform::qt::makeMediaPlayer(window_.get(), block(s)));

    QVERIFY(player->audioOutput());
    QCOMPARE(player->audioOutput()->volume(), outputVolume);
    QCOMPARE(player->audioOutput()->isMuted(), mute);
    QCOMPARE(player->playbackRate(), rate);
    QCOMPARE(player->loops(), loops);
    // autoStart false: the file is named but not played.
    QVERIFY(!player->source().isEmpty());
    QCOMPARE(player->playbackState(), QMediaPlayer::StoppedState);
}

void MediaPlayerTest::destroyingThePlayerEndsPlaybackAndANewOneStartsAgain() {
    host_->holdOpen = true;   // the file keeps "arriving": playback cannot end by itself
    const auto stored = block(tvwindow::player1State(host_->host()));
    // QPointer turns null when its object is destroyed, so the check after the delete does not
    // touch freed memory.
    QPointer<QWidget> control = platform::qt::makeMediaPlayer(window_.get(), stored);
    QPointer<QMediaPlayer> player = playerOf(control);
    QTRY_COMPARE_WITH_TIMEOUT(host_->requests.size(), 1, 10000);
    QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);

    delete control;
    QVERIFY(player.isNull());
    // The server learns of the closed connection only through the event loop, hence the wait even
    // though the player is already gone.
    QTRY_COMPARE_WITH_TIMEOUT(host_->closedByClient, 1, 10000);

    // A new window's player: a new request from the beginning of the file; the old one
    // made none after it was gone.
    QWidget* again = platform::qt::makeMediaPlayer(window_.get(), stored);
    QTRY_COMPARE_WITH_TIMEOUT(host_->requests.size(), 2, 10000);
    QVERIFY(!hasRange(host_->requests[1].head));
    // One connection for each player: the destroyed one did not reconnect, and the new one did not
    // reuse the old connection.
    QCOMPARE(host_->connections, 2);
    QCOMPARE(playerOf(again)->playbackState(), QMediaPlayer::PlayingState);
}

void MediaPlayerTest::aMissingFileBringsUpNoDialog() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Taken once the window is on screen, so any difference later means that another top-level
    // window has come or gone.
    const QWidgetList before = QApplication::topLevelWidgets();
    QWidget* control = platform::qt::makeMediaPlayer(
        window_.get(),
        block(withUrl(tvwindow::player1State(""), "http://" + host_->host() + "/tv/gone.mp3")));
    // Attached before the event loop runs again, so the error that follows the 404 reply is not
    // missed.
    QSignalSpy errors(playerOf(control), &QMediaPlayer::errorOccurred);

    QVERIFY(errors.wait(15000));
    QCOMPARE(host_->requests.size(), 1);
    QCOMPARE(host_->requests[0].path, QByteArray("/tv/gone.mp3"));
    // A dialog about the error would come up right after it: none does, for a while.
    const bool dialog = QTest::qWaitFor(
        [&] { return QApplication::topLevelWidgets() != before || QApplication::activeModalWidget(); }, 2000);
    // The wait ends early only if a window appears, so a passing run takes the full two seconds.
    QVERIFY2(!dialog, "a window came up for the missing file");
    QCOMPARE(control->parent(), window_.get());
}

void MediaPlayerTest::aBrokenBlockMakesNoPlayer() {
    auto broken = tvwindow::player1StoredState();
    // The version is stored low byte first, so changing the second byte alters its high part.
    broken[1] = 0x02;   // version 0x200
    try {
        platform::qt::makeMediaPlayer(window_.get(), broken);
        QFAIL("a player was made");
    } catch (const platform::RuntimeError& e) {
        // Both the error number and the version in the message are checked, so a failure for some
        // other reason does not pass.
        QCOMPARE(e.number(), platform::kErrInvalidFormat);
        QVERIFY2(QString::fromUtf8(e.what()).contains("版本号为 0x200"), e.what());
    }
    // A control created before the block was rejected would still be a child of the window, so
    // this shows that nothing half-made stays behind.
    QVERIFY(window_->findChildren<QWidget*>().isEmpty());
    QVERIFY(window_->findChildren<QMediaPlayer*>().isEmpty());
}

// Supplies main(). The include after it is needed because a Q_OBJECT class defined in a .cpp file
// has its generated code compiled in the same file.
SOLVANE_GUI_TEST_MAIN(MediaPlayerTest)
#include "test_media_player.moc"
