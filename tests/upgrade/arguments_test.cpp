#include "arguments.h"

#include <gtest/gtest.h>

namespace upm {
namespace {

TEST(Arguments, ProductAndServerPath) {
    const struct {
        const char* argument;
        bool valid;
        const char* product;
        const char* path;
    } cases[] = {
        {"/Quillmark:quillmark", true, "Quillmark", "quillmark"},
        {"/Quillmark:a_b", true, "Quillmark", "a/b"},
        {"/Other Product:x_y_z", true, "Other Product", "x/y/z"},
        {"/Q:a:b", false, "", ""},     // the path may not carry a second ":"
        {"/Quillmark", false, "", ""}, // no ":"
        {"Quillmark:quillmark", false, "", ""},
        {"/:quillmark", false, "", ""},
        {"/Quillmark:", false, "", ""},
        {"/Quillmark:a__b", false, "", ""},
        {"/Quillmark:_a", false, "", ""},
        {"/Quillmark:.._x", false, "", ""},
        {"/Quillmark:a?b", false, "", ""},
        {"/Quillmark:a%2fb", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        const auto request = parseArgument(c.argument);
        ASSERT_EQ(request.has_value(), c.valid) << c.argument;
        if (request) {
            EXPECT_EQ(request->product, c.product) << c.argument;
            EXPECT_EQ(request->serverPath, c.path) << c.argument;
        }
    }
}

TEST(Arguments, PackageAddressJoinsBaseAndPathWithOneSlash) {
    EXPECT_EQ(packageUrl("https://up.example", "quillmark"),
              "https://up.example/quillmark/UPGRADE.exe");
    EXPECT_EQ(packageUrl("https://up.example/files//", "a/b"),
              "https://up.example/files/a/b/UPGRADE.exe");
}

TEST(Arguments, OnlyHttpsOrLoopbackHttp) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://up.example/q/UPGRADE.exe", true},
        {"https://up.example:8443/q/UPGRADE.exe", true},
        {"http://127.0.0.1:8080/q/UPGRADE.exe", true},
        {"http://localhost/q/UPGRADE.exe", true},
        {"http://[::1]:9/q/UPGRADE.exe", true},
        {"http://up.example/q/UPGRADE.exe", false},
        {"http://127.0.0.1.up.example/q/UPGRADE.exe", false},
        {"http://192.0.2.1/q/UPGRADE.exe", false},
        {"ftp://up.example/q/UPGRADE.exe", false},
        {"file:///etc/passwd", false},
        {"https://user:secret@up.example/q", false},
        {"up.example/q/UPGRADE.exe", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!refusedAddress(c.url).has_value(), c.allowed) << c.url;
}

} // namespace
} // namespace upm
