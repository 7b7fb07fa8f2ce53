#pragma once
// The application object, titled "Varnelo". Errors never reach its event dispatch: each
// handler of ours catches them at its edge (platform/ErrorBox.h).

#include <QApplication>

namespace varnelo {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
};

}  // namespace varnelo
