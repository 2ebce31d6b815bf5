#pragma once

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QPlainTextEdit;

namespace kestrova {

class PaneControls;

// The grades page: the movie's grade, picture and sound quality (1..10 or "don't know") and a comment.
class GradesPage : public QWidget {
    Q_OBJECT
public:
    enum class Scale { Grade, Quality, SoundQuality };
    struct GradeScale {
        QButtonGroup* group = nullptr; // opbBetyg_n, opbKvalitet_n, opbLjudkvalitet_n: button n is grade n
        QCheckBox* dontKnow = nullptr; // chkStd_6, 7, 8
    };

    explicit GradesPage(PaneControls& controls);

    QCheckBox* recommended = nullptr; // chkStd_2
    QCheckBox* seen = nullptr;        // chkStd_5
    std::array<GradeScale, 3> scales{};
    GradeScale& scale(Scale s) { return scales[size_t(s)]; }
    const GradeScale& scale(Scale s) const { return scales[size_t(s)]; }
    QPlainTextEdit* comment = nullptr; // txtStd_16

    // Shows a stored grade; 0 or a grade out of range chooses none.
    void setGrade(Scale scale, qint32 value, bool dontKnow);
    qint32 grade(Scale scale) const;
    // After "don't know" was clicked: the grade of the record, or the given default, or none.
    void applyDontKnow(Scale scale, qint32 grade);
};

} // namespace kestrova
