#pragma once
// The application object, titled "Varnelo". Errors are caught at the edge of each handler of
// ours (platform/ErrorBox.h); its event dispatch only stands behind those guards, so that an
// error from a handler that missed its guard is shown rather than ending the program.

#include <QApplication>

namespace varnelo {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace varnelo
