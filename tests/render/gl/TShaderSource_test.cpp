// What a shader file becomes before it reaches the driver, and where the files are found.
#include "render/gl/TShader.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

TEST(TShaderSource, LinesAreTrimmedNarrowedAndKept) {
    zarvo_test::TempDir dir;
    const std::string text = "#version 120\r\n\r\n   \t \r\n\tvoid main()  \r\n{ // gr\xc3\xbc\xc3\x9f\x65 \xf0\x9f\x98\x80\r\n}";
    ASSERT_TRUE(zarvo_test::writeBytes(dir.file("s.vsl"), text));
    TString path(dir.file("s.vsl"), true);
    path.setPathDelim(true);
    TStringList lines;
    ASSERT_TRUE(lines.loadFromFile(path));
    const std::vector<std::string> src = shaderSourceLines(lines);
    // Non-ASCII characters become "_" (one per UTF-16 unit); indentation goes, line ends stay.
    const std::vector<std::string> expected = {"#version 120\n", "void main()\n", "{ // gr__e __\n", "}\n"};
    EXPECT_EQ(src, expected);

    TStringList blank;
    blank.add(TString("   "));
    blank.add(TString("\t"));
    EXPECT_TRUE(shaderSourceLines(blank).empty());
}

TEST(TShaderSource, InfoLogStaysInItsBuffer) {
    const char text[8] = {'a', 'b', 'c', '\0', 'x', 'y', 'z', 'w'};
    EXPECT_EQ(boundedInfoLog(text, 3), "abc");
    EXPECT_EQ(boundedInfoLog(text, 4), "abc");  // a length that counts the terminator
    EXPECT_EQ(boundedInfoLog(text, -2), "");
    std::string big(2000, 'q');
    EXPECT_EQ(boundedInfoLog(big.c_str(), 5000).size(), 1023u);  // a driver that reports too much
}

TEST(TShaderSource, ShippedShaderFilesAreFoundInTheResourcesFolder) {
    setResourcesFolder(TString(ZARVO_SOURCE_RESOURCES, true));
    const TString folder = resourcesFolder();
    EXPECT_EQ(folder[folder.length() - 1], u'\\');
    for (const char* name : {"conLine_geoMethod.vsl", "conLine_geoMethod.gsl", "conLine_verMethod.vsl"}) {
        TString path = folder;
        path += TString(name);
        TStringList lines;
        EXPECT_TRUE(lines.loadFromFile(path)) << path.toUtf8();
        EXPECT_FALSE(shaderSourceLines(lines).empty()) << name;
    }
    setResourcesFolder(TString());
    EXPECT_TRUE(resourcesFolder().endsWith(TString("resources\\")));
}
