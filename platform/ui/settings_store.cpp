#include "platform/ui/settings_store.h"

#include <QCoreApplication>
#include <QSettings>

namespace ui {
namespace {
const QString kSection = QStringLiteral("Sections/");

// A value written by hand without quotes and holding commas comes back from
// the INI file as a list; as a text setting it is the text that was written.
QString textOf(const QVariant& v) {
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
  return v.toString();
}
}

SettingsStore::SettingsStore(const QString& programTitle)
    : s_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, programTitle,
                                     programTitle)) {}

SettingsStore::SettingsStore() : SettingsStore(QCoreApplication::applicationName()) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::getSetting(const QString& key, const QString& defaultValue) const {
  const QVariant v = s_->value(kSection + key);
  return v.isValid() ? textOf(v) : defaultValue;
}

int SettingsStore::getSetting(const QString& key, int defaultValue) const {
  return number(kSection + key, defaultValue);
}

void SettingsStore::saveSetting(const QString& key, const QString& value) {
  s_->setValue(kSection + key, value);
}

void SettingsStore::saveSetting(const QString& key, int value) {
  s_->setValue(kSection + key, QString::number(value));
}

QVariant SettingsStore::value(const QString& key, const QVariant& defaultValue) const {
  return s_->value(key, defaultValue);
}

QString SettingsStore::text(const QString& key, const QString& defaultValue) const {
  const QVariant v = s_->value(key);
  return v.isValid() ? textOf(v) : defaultValue;
}

int SettingsStore::number(const QString& key, int defaultValue) const {
  const QVariant v = s_->value(key);
  if (!v.isValid()) return defaultValue;
  bool ok = false;
  const int n = textOf(v).trimmed().toInt(&ok);
  return ok ? n : defaultValue;
}

bool SettingsStore::contains(const QString& key) const { return s_->contains(key); }

void SettingsStore::setValue(const QString& key, const QVariant& value) { s_->setValue(key, value); }

void SettingsStore::remove(const QString& key) { s_->remove(key); }

bool SettingsStore::sync() {
  s_->sync();
  return s_->status() == QSettings::NoError;
}

QString SettingsStore::fileName() const { return s_->fileName(); }

}  // namespace ui
