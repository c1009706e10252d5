#include "common/xml/LmxReader.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <mutex>

namespace lmx {
namespace {

const char kXsiNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
const std::size_t kChunkSize = 64 * 1024;
// Upper bound of one leaf value or text run; configuration values are short, so a bigger one is refused rather
// than held.
const std::size_t kMaxTextLength = 64u * 1024 * 1024;

struct Event {
    c_xml_reader::item kind = c_xml_reader::item::none;
    bool qualified = false;
    elmx_error error = ELMX_OK;
    std::string name;
    std::string text;
    std::vector<c_xml_reader::attribute> attributes;
};

void init_parser_once()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

} // namespace

struct c_xml_reader::parser_state {
    const char* data = nullptr;
    std::size_t length = 0;
    std::size_t position = 0;
    std::FILE* file = nullptr;
    std::vector<char> buffer;

    xmlSAXHandler sax;
    xmlParserCtxtPtr ctxt = nullptr;
    std::vector<Event> events;
    std::size_t head = 0;
    int depth = 0;
    bool stopped = false;   // root closed or error taken: nothing more is queued
    bool fed_all = false;   // the terminating chunk was given to the parser
    bool root_closed = false;
    bool terminating = false;
    int parser_code = 0;    // libxml2 code of the first error it reported

    static parser_state* from(void* ctx)
    {
        auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
        return ctxt ? static_cast<parser_state*>(ctxt->_private) : nullptr;
    }

    void push_error(elmx_error code)
    {
        if (stopped)
            return;
        Event e;
        e.kind = item::none;
        e.error = code;
        events.push_back(std::move(e));
        stopped = true;
        if (ctxt)
            xmlStopParser(ctxt);
    }

    // Gives the parser the next chunk; false when there is nothing more to give.
    bool feed();
};

namespace {

using State = c_xml_reader::parser_state;

void on_start(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int, const xmlChar**,
              int nb_attributes, int, const xmlChar** attributes)
{
    State* st = State::from(ctx);
    if (!st || st->stopped)
        return;
    if (++st->depth > c_xml_reader::max_depth) {
        st->push_error(ELMX_NESTING_TOO_DEEP);
        return;
    }
    Event e;
    e.kind = c_xml_reader::item::start;
    e.name = reinterpret_cast<const char*>(localname);
    e.qualified = uri != nullptr || prefix != nullptr;
    for (int i = 0; i < nb_attributes; ++i) {
        const xmlChar** a = attributes + 5 * i;
        c_xml_reader::attribute attr;
        attr.name = reinterpret_cast<const char*>(a[0]);
        if (a[2])
            attr.uri = reinterpret_cast<const char*>(a[2]);
        if (a[3] && a[4] >= a[3])
            attr.value.assign(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3]));
        e.attributes.push_back(std::move(attr));
    }
    st->events.push_back(std::move(e));
}

void on_end(void* ctx, const xmlChar* localname, const xmlChar*, const xmlChar* uri)
{
    State* st = State::from(ctx);
    if (!st || st->stopped)
        return;
    Event e;
    e.kind = c_xml_reader::item::end;
    e.name = reinterpret_cast<const char*>(localname);
    e.qualified = uri != nullptr;
    st->events.push_back(std::move(e));
    if (--st->depth == 0) {
        // Nothing after the root element is read.
        st->root_closed = true;
        st->stopped = true;
        xmlStopParser(st->ctxt);
    }
}

void on_characters(void* ctx, const xmlChar* ch, int len)
{
    State* st = State::from(ctx);
    if (!st || st->stopped || len <= 0)
        return;
    if (st->events.size() > st->head && st->events.back().kind == c_xml_reader::item::text) {
        std::string& text = st->events.back().text;
        if (text.size() + static_cast<std::size_t>(len) > kMaxTextLength) {
            st->push_error(ELMX_UNABLE_TO_READ_ELEMENT_VALUE);
            return;
        }
        text.append(reinterpret_cast<const char*>(ch), static_cast<std::size_t>(len));
        return;
    }
    Event e;
    e.kind = c_xml_reader::item::text;
    e.text.assign(reinterpret_cast<const char*>(ch), static_cast<std::size_t>(len));
    st->events.push_back(std::move(e));
}

void on_entity_decl(void* ctx, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                    xmlChar* content)
{
    State* st = State::from(ctx);
    if (!st || st->stopped)
        return;
    if (type != XML_INTERNAL_GENERAL_ENTITY && type != XML_INTERNAL_PARAMETER_ENTITY) {
        st->push_error(ELMX_EXTERNAL_ENTITY_REFUSED);
        return;
    }
    xmlSAX2EntityDecl(ctx, name, type, publicId, systemId, content);
}

void on_unparsed_entity_decl(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
{
    if (State* st = State::from(ctx))
        st->push_error(ELMX_EXTERNAL_ENTITY_REFUSED);
}

xmlParserInputPtr on_resolve_entity(void* ctx, const xmlChar*, const xmlChar*)
{
    if (State* st = State::from(ctx))
        st->push_error(ELMX_EXTERNAL_ENTITY_REFUSED);
    return nullptr;
}

elmx_error map_parser_error(int code, bool terminating)
{
    switch (code) {
    case XML_ERR_DOCUMENT_EMPTY:
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_TAG_NOT_FINISHED:
        return ELMX_UNEXPECTED_END_OF_MESSAGE;
    case XML_ERR_GT_REQUIRED:
        return terminating ? ELMX_UNEXPECTED_END_OF_MESSAGE : ELMX_BAD_START_TAG_END;
    default:
        return terminating ? ELMX_UNEXPECTED_END_OF_MESSAGE : ELMX_NOT_WELL_FORMED;
    }
}

void on_error(void* ctx, xmlErrorPtr error)
{
    State* st = State::from(ctx);
    if (!st || st->stopped || !error || error->level < XML_ERR_ERROR)
        return;
    st->parser_code = error->code;
    st->push_error(map_parser_error(error->code, st->terminating));
}

} // namespace

bool State::feed()
{
    if (fed_all)
        return false;
    const char* chunk = nullptr;
    std::size_t n = 0;
    if (file) {
        buffer.resize(kChunkSize);
        n = std::fread(buffer.data(), 1, buffer.size(), file);
        chunk = buffer.data();
    } else {
        n = std::min(kChunkSize, length - position);
        chunk = data + position;
        position += n;
    }
    if (n > 0) {
        xmlParseChunk(ctxt, chunk, static_cast<int>(n), 0);
    } else {
        terminating = true;
        xmlParseChunk(ctxt, nullptr, 0, 1);
        fed_all = true;
    }
    if (!stopped && ctxt->wellFormed == 0)
        push_error(terminating ? ELMX_UNEXPECTED_END_OF_MESSAGE : ELMX_NOT_WELL_FORMED);
    if (fed_all && !stopped)
        push_error(ELMX_UNEXPECTED_END_OF_MESSAGE);  // input ended inside the root element
    if (stopped)
        fed_all = true;
    return true;
}

static std::unique_ptr<State> make_state()
{
    init_parser_once();
    auto st = std::make_unique<State>();
    std::memset(&st->sax, 0, sizeof st->sax);
    xmlSAXVersion(&st->sax, 2);
    st->sax.startElementNs = on_start;
    st->sax.endElementNs = on_end;
    st->sax.characters = on_characters;
    st->sax.ignorableWhitespace = on_characters;
    st->sax.cdataBlock = nullptr;
    st->sax.comment = nullptr;
    st->sax.processingInstruction = nullptr;
    st->sax.reference = nullptr;
    st->sax.entityDecl = on_entity_decl;
    st->sax.unparsedEntityDecl = on_unparsed_entity_decl;
    st->sax.resolveEntity = on_resolve_entity;
    st->sax.externalSubset = nullptr;
    st->sax.warning = nullptr;
    st->sax.error = nullptr;
    st->sax.fatalError = nullptr;
    st->sax.serror = on_error;
    st->ctxt = xmlCreatePushParserCtxt(&st->sax, nullptr, nullptr, 0, nullptr);
    if (st->ctxt) {
        st->ctxt->_private = st.get();
        // Internal entities are expanded into text; CDATA arrives as text; no network, no DTD loading.
        xmlCtxtUseOptions(st->ctxt, XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOCDATA);
    }
    return st;
}

c_xml_reader::c_xml_reader(const char* data, std::size_t length) : m_state(make_state())
{
    m_state->data = data;
    m_state->length = data ? length : 0;
    if (!m_state->ctxt)
        m_state->push_error(ELMX_UNDEFINED_ERROR);
}

c_xml_reader::c_xml_reader(std::FILE* file) : m_state(make_state())
{
    m_state->file = file;
    if (!m_state->ctxt)
        m_state->push_error(ELMX_UNDEFINED_ERROR);
}

c_xml_reader::~c_xml_reader()
{
    if (m_state->ctxt) {
        if (m_state->ctxt->myDoc)
            xmlFreeDoc(m_state->ctxt->myDoc);
        m_state->ctxt->myDoc = nullptr;
        xmlFreeParserCtxt(m_state->ctxt);
    }
}

bool c_xml_reader::pull_raw()
{
    if (m_raw_error != ELMX_OK)
        return false;
    State& st = *m_state;
    while (st.head == st.events.size()) {
        st.events.clear();
        st.head = 0;
        if (!st.feed()) {
            m_item = item::eof;
            m_name.clear();
            m_qualified = false;
            m_attributes.clear();
            return true;
        }
    }
    Event& e = st.events[st.head++];
    if (e.error != ELMX_OK) {
        m_raw_error = e.error;
        m_item = item::none;
        return false;
    }
    m_item = e.kind;
    m_qualified = e.qualified;
    m_name = std::move(e.name);
    m_text = std::move(e.text);
    m_attributes = std::move(e.attributes);
    return true;
}

elmx_error c_xml_reader::next_item()
{
    for (;;) {
        if (!pull_raw())
            return handle_error(m_raw_error, m_name);
        if (m_item == item::text) {
            bool blank = true;
            for (char c : m_text)
                if (!is_xml_whitespace(c)) {
                    blank = false;
                    break;
                }
            if (blank)
                continue;
            m_name.clear();
        }
        return ELMX_OK;
    }
}

std::string c_xml_reader::item_text() const
{
    switch (m_item) {
    case item::start:
    case item::end:
        return m_name;
    case item::text:
        return "#text";
    case item::eof:
        return "#end";
    default:
        return std::string();
    }
}

bool c_xml_reader::is_xsi_attribute(const attribute& a)
{
    return a.uri == kXsiNamespace;
}

elmx_error c_xml_reader::get_value(std::string& value, whitespace mode)
{
    const std::string leaf = m_name;
    for (const attribute& a : m_attributes)
        if (!is_xsi_attribute(a))
            return handle_error(ELMX_UNEXPECTED_ATTRIBUTE, leaf);
    value.clear();
    for (;;) {
        if (!pull_raw())
            return handle_error(m_raw_error, leaf);
        if (m_item == item::text) {
            if (value.size() + m_text.size() > kMaxTextLength)
                return handle_error(ELMX_UNABLE_TO_READ_ELEMENT_VALUE, leaf);
            value += m_text;
            continue;
        }
        if (m_item == item::end)
            break;
        if (m_item == item::eof)
            return handle_error(ELMX_UNEXPECTED_END_OF_MESSAGE, leaf);
        return handle_error(ELMX_BAD_END_OF_ELEMENT, leaf);
    }
    if (mode == whitespace::collapse)
        value = collapse(value);
    return ELMX_OK;
}

int c_xml_reader::parser_code() const
{
    return m_state->parser_code;
}

elmx_error c_xml_reader::handle_error(elmx_error code, const std::string& item_text)
{
    if (m_last_error == ELMX_OK) {
        m_last_error = code;
        m_last_error_item = item_text;
    }
    return code;
}

} // namespace lmx
