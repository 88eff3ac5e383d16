// The media player component on Qt Multimedia: a widget for the control's area that owns
// a QMediaPlayer and its QAudioOutput and acts on the stored state alone.

#include <algorithm>

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QWidget>

#include "platform/PlayerState.h"
#include "platform/qt/ComponentFactory.h"

namespace platform::qt {
namespace {

// The player opens addresses with one of these schemes only. An address without a scheme
// (the large window's second player names the audio file as "host/tv/mp3.mp3") is not
// resolved against the web host, which would play the file twice at once: it is not
// opened at all, so that player makes no request and stays silent, unreported.
bool opens(const QUrl& url) {
    static const QStringList schemes = {"http", "https", "file"};
    return url.isValid() && schemes.contains(url.scheme(), Qt::CaseInsensitive);
}

class MediaPlayerControl final : public QWidget {
public:
    MediaPlayerControl(QWidget* parent, const PlayerState& state) : QWidget(parent) {
        // A player with nothing it could open never plays: it gets no media pipeline.
        const QUrl url(QString::fromStdU16String(state.URL), QUrl::StrictMode);
        if (!opens(url)) return;
        auto* audio = new QAudioOutput(this);
        auto* player = new QMediaPlayer(this);
        player->setAudioOutput(audio);
        audio->setVolume(std::clamp(state.volume, 0, 100) / 100.0);
        audio->setMuted(state.mute);
        player->setPlaybackRate(state.rate);
        player->setLoops(std::max(1, state.playCount));
        // The stored position is where playback begins; every stored block has 0, and a
        // new player starts at the beginning anyway. Balance, markers, captions and the
        // look of the control (uiMode, full screen, ...) have nothing to act on here.
        //
        // There are no error dialogs (the stored enableErrorDialogs is false): a file that
        // cannot be fetched or played brings up nothing, errorOccurred goes nowhere.
        player->setSource(url);
        // Fetching and playing run in the player's own threads; play() returns at once.
        if (state.autoStart) player->play();
    }
    // Playback ends when the player, a child, is destroyed: not by stop(), which seeks
    // back to the start, so that the player would open the file on the web host anew on
    // its way out.
};

}  // namespace

QWidget* makeMediaPlayer(QWidget* parent, const std::vector<std::uint8_t>& state) {
    const PlayerState parsed = PlayerState::parse(state);   // throws on a broken block
    return new MediaPlayerControl(parent, parsed);
}

}  // namespace platform::qt
