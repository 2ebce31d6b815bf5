#pragma once

#include <QWidget>

class QLineEdit;

namespace kestrova {

// The IMDb page: the title to look for; browsing from the page is not offered.
class IMDbPage : public QWidget {
    Q_OBJECT
public:
    IMDbPage();

    QLineEdit* search = nullptr; // txtIMDbTitle, follows the title box
};

} // namespace kestrova
