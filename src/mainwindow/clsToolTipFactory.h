#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLabel;
class QWidget;

namespace kestrova {

// Makes the coloured balloon tips of input fields. Colours are Windows colour values (0x00BBGGRR).
// Each tip takes the colours set before it; after every tip both return to their defaults, light
// yellow text on the button face, so a caller sets both before each call.
class clsToolTipFactory {
public:
    // Standard: yellow text on blue. Identity, for the online service's ids and flags: black on gold.
    enum class Scheme { Standard, Identity };

    clsToolTipFactory();

    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 colour) { m_foreColor = colour; }
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 colour) { m_backColor = colour; }
    // Both colours of a scheme.
    void setScheme(Scheme scheme);

    // The target shows the message when the mouse rests on it, centred below it; lines break at the
    // message's line breaks. The tip lives as long as the target.
    void AssignToolTip(QWidget* target, const QString& message);

    static QColor toColor(quint32 windowsColour);
    static quint32 fromColor(const QColor& colour);

private:
    void resetColors();

    quint32 m_foreColor = 0;
    quint32 m_backColor = 0;
};

// One control's balloon: watches the control and shows its own tip window in place of a plain tip.
class BalloonTip : public QObject {
    Q_OBJECT
public:
    BalloonTip(QWidget* target, const QString& message, const QColor& fore, const QColor& back);
    ~BalloonTip() override;

    QString message() const { return m_message; }
    // The tip window while it is shown; null otherwise.
    QLabel* shown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void hide();

    QWidget* m_target;
    QString m_message;
    QColor m_fore;
    QColor m_back;
    QPointer<QLabel> m_window;
    QTimer m_hideTimer;
};

} // namespace kestrova
