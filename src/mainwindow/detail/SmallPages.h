#pragma once

#include <QWidget>

class PaneControls;
class QLineEdit;
class QPlainTextEdit;

// The special features page: one free text.
class SpecialPage : public QWidget {
    Q_OBJECT
public:
    explicit SpecialPage(PaneControls& controls);

    QPlainTextEdit* features = nullptr; // txtStd_18
};

// The IMDb page: the title to look for; browsing from the page is not offered.
class IMDbPage : public QWidget {
    Q_OBJECT
public:
    IMDbPage();

    QLineEdit* search = nullptr; // txtIMDbTitle, follows the title box
};
