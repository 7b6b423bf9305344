/*
 * Reads a settings file into an ordered list of groups and writes such a list out. Loading hands
 * each line to the group opened by the latest header, and that group's addLine decides what is
 * kept of it. Saving lets each group in turn append its header and body to one line list, which is
 * then written as a whole. Texts are cleaned on the way out only, so the groups in memory keep
 * what they were given. The file owns its groups: a pointer from getGroup or newGroup lasts until
 * clear, removeGroup or the file's end.
 */
#include "foundation/TIniFile.h"

#include "foundation/TLogManager.h"
#include "foundation/platform/FileSys.h"

namespace {

// The reader takes such a line as a group header.
bool looksLikeHeader(const TString& line) {
    // Keeps line[0] and line[n - 1] off an empty line. The whole test must match the one in
    // loadFromFile, or guardedBodyLine would let through lines that the reader takes for headers.
    const int n = line.length();
    if (n < 2)
        return false;
    return (line[0] == u'[' && line[n - 1] == u']') || (line[0] == u'<' && line[n - 1] == u'>');
}

// CR and LF would end the line early and let the rest start a key or group of its own.
bool breaksToSpaces(TString& s) {
    // Replaces one character by one in place, so "a\r\nb" becomes "a", two blanks and "b"; the
    // result tells the caller whether to warn.
    bool found = false;
    for (char16_t& u : s.str()) {
        if (u == u'\r' || u == u'\n') {
            u = u' ';
            found = true;
        }
    }
    return found;
}

// A body line that would read back as a header is written with a leading blank, which the
// reader trims off again (key names and text lines are trimmed when read).
TString guardedBodyLine(const TString& line) {
    if (!looksLikeHeader(line))
        return line;
    TString out(u" ");
    out += line;
    return out;
}

TString headerName(const TIniGroup& group) {
    // A copy is cleaned, since the group's name is const and findGroup goes on matching it as it
    // was given.
    TString name = group.name;
    if (breaksToSpaces(name))
        logMessage(defaultLog(), logLevelWarning, "Group name \"%s\" holds a line break, writing it as a space.",
                   name.toUtf8().c_str());
    return name;
}

void writeHeader(TStringList& out, const TIniGroup& group, const char* open, const char* close) {
    TString line(open);
    line += headerName(group);
    line += close;
    out.add(line);
}

void writeTextLines(TStringList& out, const TIniGroup& group, const TStringList& lines) {
    for (int i = 0; i < lines.count(); ++i) {
        TString line = lines[i];
        if (breaksToSpaces(line))
            logMessage(defaultLog(), logLevelWarning,
                       "A line of group \"%s\" holds a line break, writing it as a space: \"%s\".",
                       group.name.toUtf8().c_str(), line.toUtf8().c_str());
        out.add(guardedBodyLine(line));
    }
}

}  // namespace

// ---- groups

TIniGroup::~TIniGroup() = default;

TIniKeyGroup::TIniKeyGroup(TIniFile* owner, const TString& name) : TIniGroup(iniKeyGroup, owner, name) {}

void TIniKeyGroup::clear() { store.clear(); }

void TIniKeyGroup::writeTo(TStringList& out) const {
    writeHeader(out, *this, "[", "]");
    // As the store's writeLines with "=", but nothing a key or value holds may start a line.
    for (int i = 0; i < store.count(); ++i) {
        // Key and value are copied so that saving leaves the store unchanged.
        TString key = store.keys[i];
        TString value = store.values[i];
        // With omitDefaults set, an empty value stands for the default, and its key is left out of
        // the file.
        if (store.omitDefaults && value.isEmpty())
            continue;
        if (breaksToSpaces(key))
            logMessage(defaultLog(), logLevelWarning,
                       "Key \"%s\" of group \"%s\" holds a line break, writing it as a space.",
                       key.toUtf8().c_str(), name.toUtf8().c_str());
        if (breaksToSpaces(value))
            logMessage(defaultLog(), logLevelWarning,
                       "Value of key \"%s\" in group \"%s\" holds a line break, writing it as a space.",
                       key.toUtf8().c_str(), name.toUtf8().c_str());
        TString line(key, TString(u"="));
        line += value;
        // The whole line is checked, because key and value may look like a header only together:
        // key "[a" with value "b]" gives "[a=b]".
        out.add(guardedBodyLine(line));
    }
}

void TIniKeyGroup::addLine(const TString& line) {
    // The empty lines that saveToFile puts between groups reach the group before them when read;
    // without this test each would become a pair with an empty key.
    if (line.trimmed().isEmpty())
        return;
    store.parseLine(line, TString(u"="));
}

void TIniLinesGroup::clear() { lines.clear(); }

void TIniLinesGroup::writeTo(TStringList& out) const {
    const bool raw = kind == iniRawGroup;
    writeHeader(out, *this, raw ? "<<" : "<", raw ? ">>" : ">");
    writeTextLines(out, *this, lines);
}

TIniTextGroup::TIniTextGroup(TIniFile* owner, const TString& name) : TIniLinesGroup(iniTextGroup, owner, name) {}

void TIniTextGroup::addLine(const TString& line) {
    TString t = line.trimmed();
    if (!t.isEmpty())
        lines.add(t);
}

void TIniTextGroup::exchangeLines(bool toCaller, TStringList& list) {
    if (toCaller) {
        // When the caller passes the group's own list, clearing the target would empty the source
        // too. The other direction needs the same guard.
        if (&list != &lines) {
            list.clear();
            list.addAll(lines);
        }
        return;
    }
    if (&list != &lines) {
        lines.clear();
        lines.addAll(list);
    }
    // Runs backwards, so that removeAt shifts only lines that have been handled already.
    for (int i = lines.count() - 1; i >= 0; --i) {
        lines[i].trim();
        if (lines[i].isEmpty())
            lines.removeAt(i);
    }
}

TIniRawGroup::TIniRawGroup(TIniFile* owner, const TString& name) : TIniLinesGroup(iniRawGroup, owner, name) {}

void TIniRawGroup::addLine(const TString& line) { lines.add(line); }

// ---- file

TIniFile::TIniFile() = default;

TIniFile::~TIniFile() { clear(); }

TIniGroup* TIniFile::getGroup(const TString& name, int kind) {
    // With iniAnyGroup an existing group of whatever kind will do, but when there is none newGroup
    // cannot tell which class to make and returns null.
    if (TIniGroup* g = findGroup(name, kind))
        return g;
    return newGroup(name, kind);
}

TIniKeyGroup* TIniFile::getKeyGroup(const TString& name) {
    // The cast holds because findGroup compares the kind and newGroup pairs each kind with its
    // class.
    return static_cast<TIniKeyGroup*>(getGroup(name, iniKeyGroup));
}

TIniTextGroup* TIniFile::getTextGroup(const TString& name) {
    return static_cast<TIniTextGroup*>(getGroup(name, iniTextGroup));
}

TIniGroup* TIniFile::findGroup(const TString& name, int kind) const {
    for (const auto& g : groups_)
        if ((kind == iniAnyGroup || g->kind == kind) && g->name == name)
            return g.get();
    return nullptr;
}

TIniGroup* TIniFile::newGroup(const TString& name, int kind) {
    std::unique_ptr<TIniGroup> g;
    switch (kind) {
    case iniKeyGroup:
        g.reset(new TIniKeyGroup(this, name));
        break;
    case iniTextGroup:
        g.reset(new TIniTextGroup(this, name));
        break;
    case iniRawGroup:
        g.reset(new TIniRawGroup(this, name));
        break;
    default:
        logShouldNotHappen("TIniFile::newGroup");
        return nullptr;
    }
    // Each group is a heap object of its own, so pointers handed out earlier stay valid when the
    // vector grows.
    groups_.push_back(std::move(g));
    return groups_.back().get();
}

void TIniFile::clear() { groups_.clear(); }

void TIniFile::loaded(bool) {}

void TIniFile::removeGroup(int index) {
    if (index >= 0 && index < groupCount())
        groups_.erase(groups_.begin() + index);
}

bool TIniFile::loadFromFile(const TString& fileName) {
    droppedLines_ = 0;
    TStringList lines;
    if (!lines.loadFromFile(fileName)) {
        loaded(false);
        return false;
    }
    // Starts at null for each load, so lines before the first header never land in a group left
    // from an earlier load.
    TIniGroup* current = nullptr;
    for (int i = 0; i < lines.count(); ++i) {
        const TString& line = lines[i];
        const int n = line.length();
        // The line is tested untrimmed: a header must start in the first column, which is what the
        // leading blank of guardedBodyLine relies on.
        if (n >= 2 && line[0] == u'[' && line[n - 1] == u']') {
            // Makes a new group even when the name exists already. A file with "[a]" twice gives
            // two groups, of which findGroup returns the first.
            current = newGroup(line.mid(1, n - 2), iniKeyGroup);
        } else if (n >= 2 && line[0] == u'<' && line[n - 1] == u'>') {
            current = newGroup(line.mid(1, n - 2), iniTextGroup);
        } else if (current) {
            current->addLine(line);
        } else if (!line.trimmed().isEmpty()) {
            ++droppedLines_;
        }
    }
    if (droppedLines_ > 0)
        logMessage(defaultLog(), logLevelWarning, "Ignoring %i line(s) before the first group header of \"%s\".",
                   droppedLines_, zplat::toNativePath(fileName.toUtf8()).c_str());
    loaded(true);
    return true;
}

bool TIniFile::saveToFile(const TString& fileName, const std::string& lineEnd) const {
    TStringList out;
    for (size_t i = 0; i < groups_.size(); ++i) {
        if (i > 0) {
            out.add(TString());
            out.add(TString());
        }
        groups_[i]->writeTo(out);
    }
    return out.saveToFile(fileName, lineEnd);
}
