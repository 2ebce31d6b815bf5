#include "store/Settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace kestrova {

namespace {

// One QSettings per file: tests move XDG_CONFIG_HOME between cases.
QSettings& store() {
    static std::unique_ptr<QSettings> settings;
    const QString path = Settings::filePath();
    if (!settings || settings->fileName() != path)
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    return *settings;
}

QString key(const QString& section, const QString& name) {
    return section + u'/' + name;
}

} // namespace

QString Settings::filePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kestrova/Kestrova.conf");
}

QString Settings::read(const QString& section, const QString& name, const QString& defaultValue) {
    QSettings& s = store();
    s.sync(); // the launcher may have written since
    const QVariant v = s.value(key(section, name));
    if (!v.isValid())
        return defaultValue;
    // A hand-edited value with commas reads back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}

void Settings::save(const QString& section, const QString& name, const QString& value) {
    QSettings& s = store();
    s.setValue(key(section, name), value);
    s.sync();
}

void Settings::remove(const QString& section, const QString& name) {
    QSettings& s = store();
    s.remove(key(section, name));
    s.sync();
}

} // namespace kestrova
