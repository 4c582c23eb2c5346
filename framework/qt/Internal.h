#pragma once

#include <QString>
#include <QStringDecoder>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

class Window;

namespace detail {

// True while the cooperative yield is letting the event loop run. A window
// refuses the window system's close requests then, so nothing is closed under
// a running loop.
bool InYield();

// The framework's list of open windows, in the order they were opened.
std::vector<std::shared_ptr<Window>>& LiveWindows();

// Runs an event handler of `window` (a control's or a menu item's) through
// DispatchEvent, with `window` as the window the user acted in while it runs.
void DispatchEventIn(Window* window, const std::function<void()>& handler);
// The window whose control or menu event is being handled, or nullptr.
Window* ActingWindow();

// Keeps `object` alive until the event loop next gets control. A window that
// closes from inside one of its own event handlers is released this way, so
// it is never destroyed in the middle of the handler.
void ReleaseLater(std::shared_ptr<const void> object);

// Map bytes that are valid UTF-8 are shown decoded, as the user who typed
// them saw them; any other bytes are shown one character per byte. Either
// way nothing is lost or replaced: an initial byte-order mark is kept as a
// character, and a string with an invalid sequence (overlong, a surrogate,
// cut short) falls back whole to one character per byte.
inline QString FromBytes(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    // ASCII reads the same either way, and Latin-1 is the cheaper decoding.
    // Lists convert their rows as they paint them and most rows are ASCII,
    // so they take this path. The bytes are ORed together, so telling costs
    // no branch per byte.
    unsigned char highBits = 0;
    for (char byte : bytes) highBits |= static_cast<unsigned char>(byte);
    if (highBits < 0x80) return QString::fromLatin1(bytes.data(), size);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(bytes.data(), size));
    if (!decoder.hasError()) return text;
    return QString::fromLatin1(bytes.data(), size);
}
// Program literals and text the user typed are UTF-8.
inline QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToUtf8(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace detail
}  // namespace fw
