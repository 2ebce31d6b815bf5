#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QScopedValueRollback>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kestrova {

class Database;
class QueryResult;
struct LookupTable;

// The detail pane's controls, made alike (limits, change tracking, the error boundary) and found by the
// number in their object name (txtStd_3 is text box 3). The pages keep named pointers to them.
class PaneControls : public QObject {
    Q_OBJECT
public:
    explicit PaneControls(QObject* parent);

    QLineEdit* makeTxt(int n, int maxLength);
    QPlainTextEdit* makeMemo(int n, int maxLength, bool readOnly);
    QComboBox* makeCbo(int n, bool editable);
    QCheckBox* makeChk(int n, const QString& caption);
    QLabel* makeLabel(const QString& caption, QWidget* buddy);
    // An option group whose clicks are edits; parent owns it.
    QButtonGroup* makeGroup(QObject* parent, const QString& procedure);

    QLineEdit* txt(int n) const { return m_txt.value(n); }
    QPlainTextEdit* memo(int n) const { return m_memo.value(n); }
    QComboBox* cbo(int n) const { return m_cbo.value(n); }
    QCheckBox* chk(int n) const { return m_chk.value(n); }
    QLabel* labelOf(const QWidget* buddy) const { return m_labels.value(buddy); }
    // Enables a control together with its caption.
    void setEnabledWithLabel(QWidget* control, bool enabled) const;

    // False while the program, not the user, fills the controls: edits are not the user's then.
    bool active() const { return m_active; }
    [[nodiscard]] QScopedValueRollback<bool> quiet() { return QScopedValueRollback<bool>(m_active, false); }

    // Every control empty, every combo at its first (blank) entry, every option group unchosen.
    void clearAll();
    // The combos' current entries count as the ones shown, none touched by the user yet.
    void rememberShown();
    // The text box (its number) that last had focus; -1 before any.
    int lastFocusedTextBox() const { return m_lastFocusedTextBox; }
    void forgetFocus() { m_lastFocusedTextBox = -1; }

signals:
    // A control changed: the pane decides whether that is an edit of the movie.
    void changed();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QHash<int, QLineEdit*> m_txt;
    QHash<int, QPlainTextEdit*> m_memo;
    QHash<int, QComboBox*> m_cbo;
    QHash<int, QCheckBox*> m_chk;
    QHash<const QWidget*, QLabel*> m_labels;
    QList<QButtonGroup*> m_groups;
    bool m_active = true;
    int m_lastFocusedTextBox = -1;
};

// Small helpers the pages and the binder share.
namespace PaneWidgets {
QRadioButton* radio(const QString& name, const QString& caption);
// A button the pane enables once its dialog is wired.
QPushButton* button(const QString& name, const QString& caption, const QString& tip = {});
QTreeWidget* listView(const QString& name, const QStringList& headers, const QList<int>& twips);
void clearGroup(QButtonGroup* group);
bool allDigits(const QString& s);
// A date typed short (yymmdd, yy-mm-dd, yyyymmdd) as yyyy-mm-dd; the input when it is no such date.
QString tidyDate(const QString& input);
// The box's date tidied when the user leaves it.
void tidyDateOnLeave(QLineEdit* box);
QString setting(const char* name, const char* defaultValue);

void fillCombo(QComboBox* combo, const QueryResult& rows, int idColumn, int nameColumn, bool blankFirst);
void fillLookup(Database& db, QComboBox* combo, const LookupTable& table, bool blankFirst = true);
void selectById(QComboBox* combo, qint32 id, bool firstWhenMissing = true);
qint32 chosenId(const QComboBox* combo);
// The search value of a combo: 0 unless touched; a typed text counts when it names an entry.
qint32 searchId(const QComboBox* combo);
} // namespace PaneWidgets

} // namespace kestrova
