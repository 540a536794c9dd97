#pragma once

#include <string>

namespace tavrik {

// Replaces the page's DOCTYPE statement by key DOCTYPE, or puts DOCTYPE and a line break at the
// very start when the page has none.
std::string DocTypeCallback(const std::string& text, const std::string& block);

// Changes the content of the meta tags whose NAME or HTTP-EQUIV is key NAME, or inserts a new meta
// tag on its own line after "<head>"; a page without "<head>" is left unchanged.
std::string MetaTagCallback(const std::string& text, const std::string& block);

// Inserts key NEWSTYLE and a line break before the first "</head>"; with INTELLIREFERENCE=1 every
// "?" in it becomes the reference from the page to LOCATION.
std::string StylesheetCallback(const std::string& text, const std::string& block);

// Replaces the first "<body" tag by key BODYTAG; with INTELLIREFERENCE=1 and an existing BGIMAGE
// every "?" in it becomes the reference from the page to BGIMAGE.
std::string BodyTagCallback(const std::string& text, const std::string& block);

// The key names of the doctype block.
struct DocTypeKeys {
    static constexpr const char* kDocType = "DOCTYPE";
};

// The key names of the meta-tags block.
struct MetaTagKeys {
    static constexpr const char* kName = "NAME";
    static constexpr const char* kValue = "VALUE";
    static constexpr const char* kMetaType = "METATYPE";
};

// The key names of the add-stylesheet-link block.
struct StylesheetKeys {
    static constexpr const char* kNewStyle = "NEWSTYLE";
    static constexpr const char* kLocation = "LOCATION";
    static constexpr const char* kIntelliReference = "INTELLIREFERENCE";
};

// The key names of the body-tag block.
struct BodyTagKeys {
    static constexpr const char* kBodyTag = "BODYTAG";
    static constexpr const char* kBgImage = "BGIMAGE";
    static constexpr const char* kIntelliReference = "INTELLIREFERENCE";
};

}  // namespace tavrik
