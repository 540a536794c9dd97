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

}  // namespace tavrik
