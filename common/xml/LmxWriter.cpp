/*
 * Writes element-only XML line by line: each call rebuilds the reused m_line buffer with the
 * indent for the current level, the tag or leaf and the line end, then hands it to the stream in
 * one write. start_element and end_element raise and lower m_level, so callers must pair them;
 * leaf escapes its text while leaf_raw copies it unchanged. handle_error keeps only the first
 * error and its item. write_file_replacing streams content into a new temporary file next to the
 * target and renames it over the target only after write, flush and close have all succeeded.
 */
#include "common/xml/LmxWriter.h"

#include "common/xml/LmxValues.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmx {

c_xml_writer::c_xml_writer(std::ostream& os, bool xml_declaration, const std::string& indent,
                           const std::string& line_end)
    : m_os(os), m_indent(indent), m_line_end(line_end)
{
    if (xml_declaration)
        m_os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << m_line_end;
}

void c_xml_writer::indent()
{
    // Clears the buffer first, so every line starts empty, also after a leaf that stopped halfway.
    m_line.clear();
    for (int i = 0; i < m_level; ++i)
        m_line += m_indent;
}

void c_xml_writer::start_element(const char* name)
{
    indent();
    m_line += '<';
    m_line += name;
    m_line += '>';
    m_line += m_line_end;
    m_os.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
    ++m_level;
}

void c_xml_writer::end_element(const char* name)
{
    // Never goes below zero, so an unmatched end tag is written at the left margin.
    if (m_level > 0)
        --m_level;
    indent();
    m_line += "</";
    m_line += name;
    m_line += '>';
    m_line += m_line_end;
    m_os.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
}

elmx_error c_xml_writer::leaf(const char* name, const std::string& text)
{
    indent();
    m_line += '<';
    m_line += name;
    m_line += '>';
    // Returns before anything reaches the stream; the partial m_line is discarded by the next
    // indent.
    if (append_escaped(m_line, text) != ELMX_OK)
        return handle_error(ELMX_CHARACTER_NOT_ALLOWED, name);
    m_line += "</";
    m_line += name;
    m_line += '>';
    m_line += m_line_end;
    m_os.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
    return ELMX_OK;
}

void c_xml_writer::leaf(const char* name, bool value)
{
    leaf_raw(name, boolean_text(value));
}

void c_xml_writer::leaf_raw(const char* name, const std::string& text)
{
    indent();
    m_line += '<';
    m_line += name;
    m_line += '>';
    m_line += text;
    m_line += "</";
    m_line += name;
    m_line += '>';
    m_line += m_line_end;
    m_os.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
}

elmx_error c_xml_writer::handle_error(elmx_error code, const std::string& item_text)
{
    // Only the first error is kept; later codes are still returned.
    if (m_last_error == ELMX_OK) {
        m_last_error = code;
        m_last_error_item = item_text;
    }
    return code;
}

elmx_error write_file_replacing(const std::string& file_name, const std::function<elmx_error(std::ostream&)>& write)
{
    // Replace the file a symbolic link points to, not the link.
    std::string target = file_name;
    char resolved[PATH_MAX];
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes and one to a folder or
    // device is refused.
    bool exists = ::stat(file_name.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode))
            return ELMX_UNABLE_TO_OPEN_FILE;
        // With links resolved, rename replaces the file pointed to and the temporary sits in its
        // folder on the same file system; a missing file keeps the name as given.
        if (::realpath(file_name.c_str(), resolved))
            target = resolved;
    }
    // The temporary file is created like the target would be (0666 less the umask), then takes the mode of the
    // file it replaces.
    std::string::size_type slash = target.rfind('/');
    // Example: "/etc/a/conf.xml" gives "/etc/a/.conf.xml.tmp", to which the pid and a counter are
    // appended.
    const std::string prefix = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "." +
                               (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = prefix + std::to_string(::getpid()) + "." + std::to_string(counter++);
        // O_EXCL never opens an existing file; on EEXIST the next counter value is tried, up to
        // 100 times, and any other error stops at once.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return ELMX_UNABLE_TO_OPEN_FILE;
    // Copies permission bits, setuid, setgid and sticky included, from the file being replaced.
    if (exists)
        ::fchmod(fd, st.st_mode & 07777);

    elmx_error code = ELMX_OK;
    {
        // The filebuf takes over fd and closes it in close(); the block ends stream and buffer
        // before the rename.
        __gnu_cxx::stdio_filebuf<char> buf(fd, std::ios::out, 64 * 1024);
        std::ostream os(&buf);
        code = write(os);
        os.flush();
        // A stream failure is reported only when write itself succeeded, so write's own code takes
        // precedence.
        if (code == ELMX_OK && !os)
            code = ELMX_UNABLE_TO_OPEN_FILE;
        // close returns null when flushing or closing the descriptor fails, catching errors the
        // stream state did not show.
        if (buf.close() == nullptr && code == ELMX_OK)
            code = ELMX_UNABLE_TO_OPEN_FILE;
    }
    if (code == ELMX_OK && std::rename(temp.c_str(), target.c_str()) != 0)
        code = ELMX_UNABLE_TO_OPEN_FILE;
    if (code != ELMX_OK)
        std::remove(temp.c_str());
    return code;
}

} // namespace lmx
