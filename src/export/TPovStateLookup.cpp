// The frame state tables of an animated export and the expressions that read them.
#include "export/TPovRayExporter.h"

#include "ldraw/library/TLDrawColor.h"

namespace {

// Runs in the script and undoes the run-length coding. It walks from the state's offset, counting
// covered frames in fNr, and remembers in bstIdx the last entry that was an index. For entries 4,
// -2, 7 the frames 0 to 2 give 4: after the 4, fNr is 1, after the -2 it is 3. Frame 3 goes on to
// the 7. Nothing marks the end of a state, so frameNr must count from 0 and stay within the
// recorded frames.
const char* const stateIndexMacro[15] = {"#macro getStateIndex(id)",
                                         " #local fNr=0;",
                                         " #local curIdx=stateMapOfs[id];",
                                         " #local bstIdx=curIdx;",
                                         " #while (fNr<=frameNr)",
                                         "  #if (stateMap[curIdx]<0)",
                                         "   #local fNr=fNr-stateMap[curIdx];",
                                         "  #else",
                                         "   #local bstIdx=curIdx;",
                                         "   #local fNr=fNr+1;",
                                         "  #end",
                                         "  #local curIdx=curIdx+1;",
                                         " #end",
                                         " stateMap[bstIdx]",
                                         "#end"};

// x, y and z of each value as a vector without braces (a colour's alpha is left out).
template <typename List>
std::vector<std::string> vectorStateItems(const List& values) {
    std::vector<std::string> items;
    for (int i = 0; i < values.count(); ++i) {
        const auto& p = *values[i];
        // Taking the element type from the value selects the matching float or double overload of
        // vectorText.
        const decltype(p.x) v[3] = {p.x, p.y, p.z};
        items.push_back(TPovRayExporter::vectorText(v, 3, false).toUtf8());
    }
    return items;
}

// Forms the middle of the getter names, "num" to "Num" in getNumState. Definition and call both
// use it, so they cannot drift apart.
std::string capitalised(const char* kind) {
    std::string s(kind);
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        s[0] = char(s[0] - 32);
    return s;
}

// Uses the same format settings as numText, so a number looks alike in a table and as a literal.
std::string num(double v) {
    std::string out;
    TString::formatDouble(out, v, 6, true);
    return out;
}

}  // namespace

// Seven items at three per line give rows of 3, 3 and 1. Each item but the last is followed by a
// comma, also at a row's end, because the rows form one initializer. No items write no line, and
// perLine must not be 0, as it is a divisor.
void TPovRayExporter::writeItems(const std::vector<std::string>& items, int perLine) {
    std::string line;
    const int n = int(items.size());
    for (int i = 0; i < n; ++i) {
        if (i % perLine == 0)
            line.clear();
        line += items[size_t(i)];
        if (i == n - 1) {
            writeLine(line, 0);
            break;
        }
        line += ',';
        if ((i + 1) % perLine == 0)
            writeLine(line, 0);
    }
}

// The 30 items per line here, like the counts in the functions below, affect only the layout of
// the script.
void TPovRayExporter::writeIntArray(const char* name, const TDynArray<int>& values) {
    writeArrayHead(TString(name), values.count, TString());
    std::vector<std::string> items;
    items.reserve(size_t(values.count));
    for (int i = 0; i < values.count; ++i)
        items.push_back(std::to_string(values[i]));
    writeItems(items, 30);
    writeArrayEnd();
}

void TPovRayExporter::writeNumStateArray(const TDynArray<double>& values) {
    writeArrayHead(TString("numState"), values.count, TString());
    std::vector<std::string> items;
    for (int i = 0; i < values.count; ++i)
        items.push_back(num(values[i]));
    writeItems(items, 20);
    writeArrayEnd();
}

void TPovRayExporter::writeVecStateArray(const TPoint3List& values) {
    writeArrayHead(TString("vecState"), values.count(), TString());
    writeItems(vectorStateItems(values), 10);
    writeArrayEnd();
}

void TPovRayExporter::writeColStateArray(const TFloatColorList& values) {
    writeArrayHead(TString("colState"), values.count(), TString());
    writeItems(vectorStateItems(values), 10);
    writeArrayEnd();
}

// Declares a two-dimensional array with one row of twelve values per matrix. Each item therefore
// carries its own braces, unlike the vectors of the other tables.
void TPovRayExporter::writeMatrixStateArray(const TMatrixList& values) {
    writeArrayHead(TString("matrixState"), values.count(), TString(), 12);
    std::vector<std::string> items;
    for (int i = 0; i < values.count(); ++i)
        items.push_back(matrixText(*values[i], true).toUtf8());
    writeItems(items, 3);
    writeArrayEnd();
}

// The entries are material identifiers, not values, so those materials have to be declared earlier
// in the script. A null colour stands for code 16.
void TPovRayExporter::writeMaterialStateArray(const TDynList<const TLDrawColor*>& values) {
    writeArrayHead(TString("materialState"), values.count, TString());
    std::vector<std::string> items;
    for (int i = 0; i < values.count; ++i)
        items.push_back(getMatName(values[i] ? values[i]->code() : 16).toUtf8());
    writeItems(items, 30);
    writeArrayEnd();
}

// With direct set, the entry in the state map is itself the value, as for flags, and no table is
// read. Otherwise it indexes the table named after kind, for example numState[getStateIndex(id)].
// The body line has no semicolon, so that a call can stand inside an expression.
void TPovRayExporter::writeStateGetter(const char* kind, bool direct) {
    writeLine("#macro get" + capitalised(kind) + "State(id)", 1);
    writeLine(direct ? std::string("getStateIndex(id)") : std::string(kind) + "State[getStateIndex(id)]", 0);
    writeLine(std::string("#end"), -1);
    writeBlankLines(1);
}

// Spells out one table row as a vector, <matrixState[idx][0], ... ,matrixState[idx][11]> for
// twelve columns. The index is kept in a local, so the search through the state map runs once per
// call and not once per column.
void TPovRayExporter::writeRowStateGetter(const char* kind, int columns) {
    writeLine("#macro get" + capitalised(kind) + "State(id)", 1);
    writeLine(std::string("#local idx=getStateIndex(id);"), 0);
    std::string row = "<";
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            row += ',';
        row += std::string(kind) + "State[idx][" + std::to_string(c) + "]";
    }
    row += '>';
    writeLine(row, 0);
    writeLine(std::string("#end"), -1);
    writeBlankLines(1);
}

// Writes the state map and its offsets first, then the index macro that reads them, then each
// value table ahead of its getter. The array names passed here must match those used in the macro
// texts.
void TPovRayExporter::writeStateLookup() {
    TIdListSet set;
    // Besides filling the set, this pass hands the writer objects their ids. It has to run before
    // any text is produced that names an id.
    for (int i = 0; i < objects_.count; ++i)
        if (objects_[i])
            objects_[i]->collectStates(set);
    // Nothing varies over the frames, so not even the section header is written.
    if (set.stateMap.count == 0)
        return;
    writeSectionHeader(TString("Frame dependend state lookup data"), u'=');
    writeIntArray("stateMap", set.stateMap);
    writeBlankLines(1);
    writeIntArray("stateMapOfs", set.stateOffsets);
    writeBlankLines(1);
    for (const char* line : stateIndexMacro)
        writeLine(std::string(line), 0);
    writeBlankLines(1);
    // A getter is written only together with its table, so no empty array is declared and no macro
    // refers to a missing one.
    if (set.numbers.count > 0) {
        writeNumStateArray(set.numbers);
        writeStateGetter("num", false);
    }
    if (set.points.count() > 0) {
        writeVecStateArray(set.points);
        writeStateGetter("vec", false);
    }
    if (set.colours.count() > 0) {
        writeColStateArray(set.colours);
        writeStateGetter("col", false);
    }
    if (set.matrices.count() > 0) {
        writeMatrixStateArray(set.matrices);
        writeRowStateGetter("matrix", 12);
    }
    if (set.materials.count > 0) {
        writeMaterialStateArray(set.materials);
        writeStateGetter("material", false);
    }
    // Flags are copied into the state map and leave no table behind whose size could show whether
    // they occur, so this getter is written whenever there are states.
    writeStateGetter("vis", true);
    writeBlankLines(1);
}

// Kind "num" and id 5 give "getNumState(5)".
TString TPovRayExporter::stateGetterCall(const char* kind, int id) {
    return TString("get" + capitalised(kind) + "State(" + std::to_string(id) + ")");
}

// A negative id marks a property that keeps one value throughout, which is then written as a
// literal. Otherwise flag is ignored.
TString TPovRayExporter::visStateText(bool flag, int id) const {
    return id < 0 ? boolText(flag) : stateGetterCall("vis", id);
}

TString TPovRayExporter::numStateText(double value, int id) const {
    return id < 0 ? numText(value) : stateGetterCall("num", id);
}

// Here the pointer decides, not the id: a given point is written as a literal, and null means that
// id refers to a recorded state. The colour, matrix and material versions below follow the same
// rule.
TString TPovRayExporter::vecStateText(const TPoint3* point, int id) const {
    if (point) {
        const double v[3] = {point->x, point->y, point->z};
        return vectorText(v, 3, false);
    }
    return stateGetterCall("vec", id);
}

TString TPovRayExporter::colStateText(const TVec4* colour, int id) const {
    if (colour) {
        const float v[3] = {colour->x, colour->y, colour->z};
        return vectorText(v, 3, false);
    }
    return stateGetterCall("col", id);
}

TString TPovRayExporter::matrixStateText(const TMatrix* m, int id) const {
    return m ? matrixText(*m, false) : stateGetterCall("matrix", id);
}

// A recorded colour is read from the number table when its code is wanted and from the material
// table otherwise. The id must therefore come from addColorCodeStates in the first case and from
// addMaterialStates in the second.
TString TPovRayExporter::materialStateText(const TLDrawColor* colour, int id, bool asNumber) const {
    if (colour)
        return asNumber ? TString((unsigned long)colour->code()) : getMatName(colour->code());
    return stateGetterCall(asNumber ? "num" : "material", id);
}
