// The application's own object, alone in its process: an error that a handler without its
// guard lets out is shown in the error box titled with the program's name, and the program
// goes on, handling the next event.

#include <QEvent>
#include <QObject>
#include <cstdio>
#include <stdexcept>

#include "app/Application.h"
#include "tests/ErrorBoxCloser.h"

namespace {

class TUnguarded : public QObject {
public:
    int handled = 0;
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        if (++handled == 1) throw std::runtime_error("Damaged file");
        return true;
    }
};

int Fail(const char* what) {
    std::fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    varnelo::TApplication application(argc, argv);
    varnelo::TErrorBoxCloser boxes;
    TUnguarded target;
    QEvent first(QEvent::User), second(QEvent::User);
    QCoreApplication::sendEvent(&target, &first);
    if (boxes.Shown.size() != 1) return Fail("the error shows in no box");
    if (boxes.Shown[0].title != "Varnelo" || boxes.Shown[0].text != "Damaged file") return Fail("the box shows another title or text");
    if (!QCoreApplication::sendEvent(&target, &second) || target.handled != 2) return Fail("the next event is not handled");
    return 0;
}
