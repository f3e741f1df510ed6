#pragma once

#include <QStringList>

class QWebEngineProfile;

// Spell checking of the pages' text fields, in Korean and English unless the
// SpellCheck setting says otherwise. The dictionaries are made at build time
// and installed with the program; nothing is fetched at run time.
namespace SpellCheck {

// An installed program keeps its dictionaries in its data folder, where the
// engine does not look by itself: this names that folder to the engine,
// unless the environment names one or the program has them beside itself (a
// build). Called once, before the engine starts: it sets a variable of the
// environment, which the engine's threads read.
void PrepareDictionaryFolder();
// Where the engine reads the dictionaries, in the order it looks:
// QTWEBENGINE_DICTIONARIES_PATH, qtwebengine_dictionaries beside the program,
// Qt's own data folder.
QString DictionaryFolder();

// Switches checking on for those of languages whose dictionary is in folder,
// off when none is; each missing one is logged (the profile is set up once,
// so once a run). Returns the languages checked.
QStringList Apply(QWebEngineProfile* profile, const QStringList& languages, const QString& folder);

// Counts word as right from the next start of the engine on: the engine's
// own list of the user's words, in the profile's storage folder, which the
// engine reads when it starts checking. False when the list could not be
// written.
bool AddWord(QWebEngineProfile* profile, const QString& word);

} // namespace SpellCheck
