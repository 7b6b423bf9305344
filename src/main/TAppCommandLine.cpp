// The application object's command line: the options, the file parameter and the usage text.
#include "main/TApp.h"

#include <wx/cmdline.h>
#include <wx/msgout.h>

#include <cstdio>

#include "app/TAppLifecycleFiles.h"
#include "app/TAppEnv.h"
#include "foundation/wx/WxString.h"

// Reads the command line by two routes that share this one declaration of the options.
// runInfoOptions answers help and version straight from argv with a parser of its own and returns
// an exit status, or -1 to go on. The overrides work on the parser handed to them and leave their
// results in the object: the status in earlyExitStatus_, the library in library_ and the file
// names in cmdLineFiles_. An override that sets earlyExitStatus_ returns false, so the start ends
// there.
void TApp::declareCommandLine(wxCmdLineParser& parser) {
    parser.SetSwitchChars(wxS("-"));
    parser.AddSwitch(wxS("h"), wxS("help"), _("Shows this help and ends."), wxCMD_LINE_OPTION_HELP);
    parser.AddSwitch(wxEmptyString, wxS("version"), _("Shows the version and ends."));
    parser.AddOption(wxEmptyString, wxS("library"),
                     _("The official LDraw library for this start: a zip archive or a folder holding "
                       "parts/ and p/. Stored with the settings when it can be opened."),
                     wxCMD_LINE_VAL_STRING);
    parser.AddParam(_("Input file"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE);
    parser.AddUsageText(wxString::Format(
        _("Environment: %s names the official LDraw library like --library (the option wins)."),
        wxString::FromUTF8(libraryEnvVar)));
}

int TApp::runInfoOptions(int argc, char** argv) {
    bool asked = false;
    // The scan ends at "--", so "-- --version" leaves asked false and gives -1: what follows is a
    // file name.
    for (int i = 1; i < argc && !asked; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            break;
        asked = arg == "-h" || arg == "--help" || arg == "--version";
    }
    if (!asked)
        return -1;
    wxCmdLineParser parser(argc, argv);
    declareCommandLine(parser);
    // The parser writes what it refuses on the error stream.
    wxMessageOutput* previous = wxMessageOutput::Set(new wxMessageOutputStderr);
    // Parse gives -1 for help, 0 for success and a positive count for syntax errors. The false
    // keeps it from showing the usage itself, so help can go to the standard output and a refusal
    // to the error stream.
    const int parsed = parser.Parse(false);
    // Set returns the object it replaces: this restores the former output and deletes the
    // temporary one.
    delete wxMessageOutput::Set(previous);
    if (parsed == 0 && parser.Found(wxS("version"))) {
        std::printf("%s\n", appTitleName);
        return 0;
    }
    if (parsed < 0) {
        std::printf("%s", parser.GetUsageString().utf8_str().data());
        return 0;
    }
    std::fprintf(stderr, "%s", parser.GetUsageString().utf8_str().data());
    return 2;
}

void TApp::OnInitCmdLine(wxCmdLineParser& parser) { declareCommandLine(parser); }

bool TApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (parser.Found(wxS("version"))) {
        std::printf("%s\n", appTitleName);
        earlyExitStatus_ = 0;
        return false;
    }
    wxString library;
    if (parser.Found(wxS("library"), &library)) {
        const std::string native = fromWxString(library).toUtf8();
        // Tested before the conversion, so a refused name never reaches namedLibrary.
        if (nativeNameHasBackslash(native)) {
            std::fprintf(stderr, "%s\n", backslashNameProblem(native).c_str());
            earlyExitStatus_ = 2;
            return false;
        }
        library_.namedLibrary = libraryFromNative(native);
    }
    // The list is used without a test, so it must exist before the parsing starts.
    for (size_t i = 0; i < parser.GetParamCount(); ++i)
        cmdLineFiles_->add(fromWxString(parser.GetParam(i)));
    return true;
}

bool TApp::OnCmdLineHelp(wxCmdLineParser& parser) {
    std::printf("%s", parser.GetUsageString().utf8_str().data());
    earlyExitStatus_ = 0;
    return false;
}

bool TApp::OnCmdLineError(wxCmdLineParser& parser) {
    // The toolkit has written what it refused; the usage follows on the error stream.
    std::fprintf(stderr, "%s", parser.GetUsageString().utf8_str().data());
    earlyExitStatus_ = 2;
    return false;
}
