#pragma once
// The application object: titled "Varnelo", and an error that escapes an event handler is
// shown in an error box while the program goes on.

#include <QApplication>
#include <exception>

namespace varnelo {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The error box: the application's title, the error's message and OK.
void ShowException(std::exception_ptr error);

}  // namespace varnelo
