// "0 !ZARVO SCRIPT [source=...]": names the main Lua script of a model. Reading and
// writing only; whether and when the script runs is the script manager's business.
#pragma once

#include "ldraw/meta/TZarvoMetaLine.h"

class TScriptMetaLine;

// Hears of a changed script source at once (the shell installs the notification hub's
// poster of notification 111; with none installed the change goes unannounced).
class TScriptSourceNotifier {
public:
    virtual ~TScriptSourceNotifier() = default;
    // wasEmpty: the line had no source before the change.
    virtual void scriptSourceChanged(TScriptMetaLine* line, bool wasEmpty) = 0;
};

class TScriptMetaLine : public TZarvoMetaLine {
public:
    TScriptMetaLine(TLDFile* file, const TString& text, TLDSubFile* subFile)
        : TZarvoMetaLine(file, text, subFile, metaScript, false) {}

    std::unique_ptr<TLDLineBase> newDefault(bool plain, TLDFile* file, TLDSubFile* subFile) const override;
    // "source": written relative to the model file's folder when the file has one, read
    // back absolute against it. Blanks inside the path, also at the ends of folder names,
    // are kept; a relative path that begins with a blank is written behind ".\".
    void parseProperty(TIniValueIO& store, bool reading, TLogSink* log, bool forFile) override;

    // Unless force is set, a path equal to the current one ignoring ASCII case changes
    // nothing. Otherwise the source changes, the line is marked changed and the notifier
    // is told. A path holding "]" or a line break, or ending with a blank, cannot be stored
    // in the line: it is refused with a warning, and only then the answer is false.
    bool setSource(const TString& path, bool force);
    const TString& getSource() const { return source; }
    // The text written for "source": the path relative to the model file's folder, or the
    // path as stored while the file has no name.
    TString getSourceText() const;

    // The slot of the notifier; null when none is installed.
    static TScriptSourceNotifier* notifier();
    static void setNotifier(TScriptSourceNotifier* notifier);

    TString source;  // absolute once read from a file that has a folder

private:
    // Path and name of the owning model file; empty when it has none yet.
    TString modelFilePath() const;
};
