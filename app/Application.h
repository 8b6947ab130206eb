// Application.h - the application object: shows the message of an error that leaves an event handler.
#pragma once

#include <QApplication>
#include <exception>

namespace Lexigraf {

// The family at pixelSize when it is installed and its characters share one width; otherwise a font that
// does (the system's fixed font): the editor's columns must line up whatever fonts a desktop has.
[[nodiscard]] QFont MonospaceFont(const char* family, int pixelSize);
// Whether "i", "W" and "." take the same width in font, as they do in a monospaced font.
[[nodiscard]] bool LooksMonospaced(const QFont& font);

// Shows error.what() (8-bit text in the active code page) in a message box with an OK button.
void ShowException(const std::exception& error);

// Runs a Qt handler; an exception leaving it is shown and goes no further. Slots run inside Qt's own
// frames, which are built without exception support, so a command's error must stop here.
template <typename Handler>
void RunHandler(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

// An error that leaves an event handler is shown and the event loop goes on. Handlers that can raise
// should still use RunHandler: on the way here the exception passes Qt frames without their clean-up.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace Lexigraf
