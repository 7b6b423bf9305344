// Section headers, comments, declarations, includes and the configuration files of the script.
#include "export/TPovRayExporter.h"

#include "foundation/TLogManager.h"
#include "ldraw/library/LibraryPaths.h"

namespace {

// Text placed into a "//" comment: a control character becomes a blank.
TString commentSafe(const TString& text) {
    // A line feed left in the text would end the comment, and the remainder would be parsed as
    // script. Characters are replaced one for one, so the length used for padding stays right.
    TString out(text);
    for (char16_t& c : out.str())
        if (c < 0x20 || c == 0x7F)
            c = u' ';
    return out;
}

bool hasControlOrQuote(const TString& text) {
    for (char16_t c : text.str())
        if (c < 0x20 || c == 0x7F || c == u'"')
            return true;
    return false;
}

}  // namespace

// Zero or a negative n adds nothing; writeIncludes relies on this when it passes its signed blank
// count.
void TPovRayExporter::writeBlankLines(int n) {
    for (int i = 0; i < n; ++i)
        lines_.add(TString());
}

// The width is 120 characters after the two slashes. An empty title gives a plain rule of fill
// characters.
void TPovRayExporter::writeSectionHeader(const TString& title, char16_t fill) {
    TString line("//");
    if (title.isEmpty()) {
        line.str().append(120, fill);
    } else {
        const TString safe = commentSafe(title);
        line.str().append(5, fill);
        line += safe;
        // A title of 20 characters leaves 120 - 5 - 20 = 95 for the right side. From 115
        // characters on nothing is appended and the title is not cut.
        const int rest = 120 - 5 - safe.length();
        if (rest > 0)
            line.str().append(size_t(rest), fill);
    }
    writeLine(line, 0);
}

void TPovRayExporter::writeComment(const TString& text, bool centred) {
    const TString safe = commentSafe(text);
    TString line("//");
    if (centred) {
        // A text of 20 characters gets (120 - 20) / 2 = 50 blanks in front. Text wider than the
        // line starts directly after the slashes.
        const int pad = (120 - safe.length()) / 2;
        if (pad > 0)
            line.str().append(size_t(pad), u' ');
    }
    line += safe;
    writeLine(line, 0);
}

// Name and value go into the script unchanged. The comment has to come last, since it swallows the
// rest of the line.
void TPovRayExporter::writeDeclare(const TString& name, const TString& value, const TString& comment) {
    TString line = TString("#declare ") + name + TString("=") + value + TString(";");
    if (!comment.isEmpty())
        line += TString(" //") + commentSafe(comment);
    writeLine(line, 0);
}

void TPovRayExporter::writeVersion(float version) {
    TString line("#version ");
    line.appendFloat(double(version), 2, true, true);
    line += u';';
    writeLine(line, 0);
}

// A positive second adds a dimension: count 5 and second 12 give "array[5][12]". The count is
// written as given, so the caller must follow with exactly that many items and then call
// writeArrayEnd, whose -1 balances the 1 passed to writeLine here.
void TPovRayExporter::writeArrayHead(const TString& name, int count, const TString& comment, int second) {
    TString line = TString("#declare ") + name + TString("=array[") + TString(long(count));
    if (second > 0)
        line += TString("][") + TString(long(second));
    line += TString("] {");
    if (!comment.isEmpty())
        line += TString(" //") + commentSafe(comment);
    writeLine(line, 1);
}

void TPovRayExporter::writeArrayEnd() {
    writeLine(TString("};"), -1);
    writeBlankLines(1);
}

void TPovRayExporter::writeInclude(const TString& name) {
    if (name.isEmpty())
        return;
    if (hasControlOrQuote(name)) {
        // it would end the string and break the scene
        logMessage(log_ ? log_ : defaultLog(), logLevelWarning,
                   "Include file \"%s\" skipped: its name holds a double quote or a control character.",
                   commentSafe(name).toUtf8().c_str());
        return;
    }
    TString path(name);
    // Forward slashes keep the path usable on systems where a backslash is no separator.
    path.replaceChar(u'\\', u'/');
    writeLine(TString("#include \"") + path + TString("\""), 0);
}

// The sign of blank matters. With includes, a positive value puts one blank line before them, and
// its magnitude is the number of lines after them. Without includes, only a positive value leaves
// blank lines. So -1 gives one trailing line after includes and nothing at all without them. A
// headingKind of 0 writes a plain comment, a positive one a header of '=', a negative one a header
// of '-'.
void TPovRayExporter::writeIncludes(TPovIncludePos pos, int blank, const TString& heading, int headingKind) {
    TStringList names;
    options_->getIncludes(pos, names);
    if (names.isEmpty()) {
        writeBlankLines(blank);
        return;
    }
    if (blank > 0)
        writeBlankLines(1);
    if (!heading.isEmpty()) {
        if (headingKind == 0)
            writeComment(heading, false);
        else
            writeSectionHeader(heading, headingKind > 0 ? u'=' : u'-');
    }
    for (int i = 0; i < names.count(); ++i)
        writeInclude(names[i]);
    writeBlankLines(blank < 0 ? -blank : blank);
}

TString TPovRayExporter::configDir() const {
    return links_.povCfgDir.isEmpty() ? options_->getConfigDir() : options_->getConfigDir(links_.povCfgDir);
}

// The file is loaded as a whole before its first line is written, so a failed load adds nothing to
// the script and returns false. The error reaches the default log when log_ is null, while
// progress messages are then dropped.
bool TPovRayExporter::copyIncludeFile(const TString& name) {
    // No separator is put between the two parts, so the directory text must already end with one.
    const TString path = configDir() + name;
    const std::string shown = ldlib::shownPath(path);
    if (log_)
        logMessage(log_, logLevelProgress, "Add content of \"%s\".", shown.c_str());
    TStringList content;
    if (!content.loadFromFile(path)) {
        logMessage(log_ ? log_ : defaultLog(), logLevelError, "Could not open or read from file \"%s\".",
                   shown.c_str());
        return false;
    }
    for (int i = 0; i < content.count(); ++i)
        writeLine(content[i], 0);
    if (log_)
        logMessage(log_, logLevelInfo, "Added %i lines.", content.count());
    return true;
}
