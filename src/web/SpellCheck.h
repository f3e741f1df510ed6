#pragma once

#include <QStringList>

class QWebEngineProfile;

// Spell checking of the pages' text fields, in Korean and English unless the
// SpellCheck setting says otherwise. The dictionaries are made at build time
// and installed with the program; nothing is fetched at run time.
namespace SpellCheck {

// Names the folder of the program's dictionaries to the engine: beside the
// program in a build, in its data folder once installed (where the engine
// would not look by itself), unless the environment names one already.
// Called once, before the engine starts: it sets a variable of the
// environment (QTWEBENGINE_DICTIONARIES_PATH), which the engine's threads
// read.
void PrepareDictionaryFolder();
// Where the engine reads the dictionaries: that variable's folder, else Qt's
// own data folder.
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
