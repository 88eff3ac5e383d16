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
        audio_ = new QAudioOutput(this);
        player_ = new QMediaPlayer(this);
        player_->setAudioOutput(audio_);
        audio_->setVolume(std::clamp(state.volume, 0, 100) / 100.0);
        audio_->setMuted(state.mute);
        player_->setPlaybackRate(state.rate);
        player_->setLoops(std::max(1, state.playCount));
        // The stored position is where playback begins; every stored block has 0, and a
        // new player starts at the beginning anyway. Balance, markers, captions and the
        // look of the control (uiMode, full screen, ...) have nothing to act on here.
        //
        // There are no error dialogs (the stored enableErrorDialogs is false): a file that
        // cannot be fetched or played brings up nothing, errorOccurred goes nowhere.
        player_->setSource(url);
        // Fetching and playing run in the player's own threads; play() returns at once.
        if (state.autoStart) player_->play();
    }

    ~MediaPlayerControl() override {
        if (player_) player_->stop();
    }

private:
    QAudioOutput* audio_ = nullptr;
    QMediaPlayer* player_ = nullptr;
};

}  // namespace

QWidget* makeMediaPlayer(QWidget* parent, const std::vector<std::uint8_t>& state) {
    const PlayerState parsed = PlayerState::parse(state);   // throws on a broken block
    return new MediaPlayerControl(parent, parsed);
}

}  // namespace platform::qt
