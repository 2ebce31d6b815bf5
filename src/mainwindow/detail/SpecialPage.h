#pragma once

#include <QWidget>

class PaneControls;
class QPlainTextEdit;

// The special features page: one free text.
class SpecialPage : public QWidget {
    Q_OBJECT
public:
    explicit SpecialPage(PaneControls& controls);

    QPlainTextEdit* features = nullptr; // txtStd_18
};
