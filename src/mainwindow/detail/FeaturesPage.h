#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace kestrova {

class PaneControls;

// The special features page: one free text.
class FeaturesPage : public QWidget {
    Q_OBJECT
public:
    explicit FeaturesPage(PaneControls& controls);

    QPlainTextEdit* features = nullptr; // txtStd_18
};

} // namespace kestrova
