#!/usr/bin/env python3
"""Reads the pages of web slide shows as a browser's tokenizer does.

For each folder given, prints "show N" (N counting from 0), then for each of its .html files, in
name order:
  page NAME
  tag TAG ATTRIBUTE,ATTRIBUTE...   for every start tag
  link HEX exists|missing|broken   for every href and src: the path it leads to (hexadecimal
                                   bytes, percent-decoded); broken when a browser would read it
                                   as anything but a plain relative path
  title HEX                        the text of <title>
  text HEX                         the rest of the page's text
"""
import html.parser
import os
import sys
import urllib.parse


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.lines = []
        self.links = []
        self.in_title = False
        self.title = ""
        self.text = ""

    def handle_starttag(self, tag, attrs):
        self.lines.append("tag %s %s" % (tag, ",".join(name for name, _ in attrs)))
        for name, value in attrs:
            if name in ("href", "src"):
                self.links.append(value or "")
        if tag == "title":
            self.in_title = True

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_endtag(self, tag):
        if tag == "title":
            self.in_title = False

    def handle_data(self, data):
        if self.in_title:
            self.title += data
        else:
            self.text += data


def hexed(text):
    # The parser decodes as Latin-1 below, so each character is one byte of the file.
    return text.encode("latin-1", "backslashreplace").hex()


def link_line(folder, value):
    # Browsers drop tabs and line breaks inside URLs and read "\" as "/", "#" and "?" as the
    # end of the path and "x:" as a scheme: a link that has any of them is not the file's path.
    parts = urllib.parse.urlsplit(value)
    if (any(c in value for c in "\t\r\n\\") or parts.scheme or parts.netloc or parts.query
            or parts.fragment or value != value.strip()):
        return "link %s broken" % hexed(value)
    path = urllib.parse.unquote_to_bytes(parts.path.encode("latin-1", "backslashreplace"))
    state = "exists" if os.path.isfile(os.path.join(os.fsencode(folder), path)) else "missing"
    return "link %s %s" % (path.hex(), state)


def read_show(folder):
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".html"):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            page = Page()
            page.feed(f.read().decode("latin-1"))
            page.close()
        print("page " + name)
        for line in page.lines:
            print(line)
        for link in page.links:
            print(link_line(folder, link))
        print("title " + hexed(page.title))
        print("text " + hexed(page.text))


def main():
    for number, folder in enumerate(sys.argv[1:]):
        print("show %d" % number)
        read_show(folder)


if __name__ == "__main__":
    main()
