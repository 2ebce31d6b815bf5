#pragma once

#include <QString>

namespace kestrova {

// The progress window of a long operation as the import drives it: shown with its label, updated
// with a bar value and a text line, closed by its caller. The program's working window implements it
// (WorkingWindowProgress); tests record.
class WorkingProgress {
public:
    virtual ~WorkingProgress() = default;
    // Shows the window modeless; the user cannot close it.
    virtual void open(const QString& label, int minimum, int maximum) = 0;
    virtual void update(int value, int maximum, const QString& text) = 0;
    virtual void close() = 0;
};

} // namespace kestrova
