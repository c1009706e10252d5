// Symbol-name demangler: the Itanium scheme first, then the older scheme in which a plain name is followed by "__"
// and a class and signature encoding ("bar__3FooCFi" is "Foo::bar(int) const").
#include "symbols/Demangle.h"
#include "symbols/DemangleTables.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace ryn {
namespace internal {

namespace {

using namespace demangle_tables;

// Base names longer than this are cut to 255 characters. A name with no "__" split after its
// leading underscores is returned whole, cut to this length.
constexpr std::size_t kBaseNameMax = 255;
// Limits nesting of qualified_name and type calls through the Depth guard. Input nested deeper
// than this throws Failure instead of recursing on.
constexpr int kMaxDepth = 128;

// Thrown for any encoding that does not fit the older scheme. Demangle catches it and writes the
// (prefix-stripped) name unchanged.
struct Failure {};

// A declarator split in two halves so that pointers to functions and arrays can wrap around the
// inner part. left holds the type and any "(*" opening; right holds the parameter list or
// dimensions. For example, "PFi_v" gives left "void (*" and right ")(int)".
struct OldType {
    std::string left, right;
    // Set for "F" and "A" results, so that add_level knows a pointer or member sign must be put in
    // parentheses.
    bool functionOrArray = false;
    // Marks that add_level has already opened the parenthesis, so a further level goes inside it:
    // "PPFi_v" becomes "void (**)(int)" rather than "void (*(*))(int)".
    bool grouped = false;
    std::string text() const { return left + right; }
};

// A cursor over s[pos, end) of the older encoding. s is held by reference, so the string must
// outlive the decoder. Nested decoders for template arguments share it.
class OldDecoder {
public:
    OldDecoder(const std::string& text, std::size_t from, std::size_t to) : s(text), pos(from), end(to) {}

    std::size_t position() const { return pos; }
    bool at_end() const { return pos >= end; }
    // Returns '\0' past the end, which stops the digit loops and matches no table code. A
    // following at_end check is still needed to tell the end from a real character.
    char peek(std::size_t ahead = 0) const { return pos + ahead < end ? s[pos + ahead] : '\0'; }
    bool consume(char c)
    {
        if (at_end() || s[pos] != c) return false;
        ++pos;
        return true;
    }

    // Qualified class name; `lastComponent` gets the last component without its template arguments.
    std::string qualified_name(std::string* lastComponent = nullptr)
    {
        // Raises the shared depth count for this call and lowers it again on return or on a thrown
        // Failure.
        Depth d(*this);
        int count = 1;
        // "Q" plus one digit gives the component count, so at most 9 components: "Q23Foo3Bar"
        // reads two length-prefixed names and gives "Foo::Bar".
        if (consume('Q')) {
            const char c = peek();
            if (c < '1' || c > '9') throw Failure();
            ++pos;
            count = c - '0';
        }
        std::string out;
        for (int i = 0; i < count; ++i) {
            std::size_t n = 0;
            if (!std::isdigit(static_cast<unsigned char>(peek()))) throw Failure();
            while (std::isdigit(static_cast<unsigned char>(peek()))) {
                n = n * 10 + static_cast<std::size_t>(s[pos++] - '0');
                // Stops the length from growing once it already exceeds the whole input, so a long
                // run of digits cannot overflow n.
                if (n > end) throw Failure();
            }
            // A zero length, or one running past the end of the range, is malformed.
            if (n == 0 || n > end - pos) throw Failure();
            const std::size_t stop = pos + n;
            std::string component;
            const std::size_t open = s.find('<', pos);
            // A '<' inside the component marks a template instance, which must end with '>' at the
            // component's last character. "6Foo<i>" gives name "Foo" and arguments "<int>", making
            // "Foo<int>".
            if (open != std::string::npos && open < stop) {
                if (s[stop - 1] != '>') throw Failure();
                component = s.substr(pos, open - pos);
                // Only the bare name is reported, so a constructor of "Foo<int>" is written
                // "Foo<int>::Foo".
                if (lastComponent) *lastComponent = component;
                component += template_args(open + 1, stop - 1);
            } else {
                component = s.substr(pos, n);
                if (lastComponent) *lastComponent = component;
            }
            pos = stop;
            out += i == 0 ? component : "::" + component;
        }
        return out;
    }

    // Reads leading qualifier letters first, then one type. The qualifiers go before a basic or
    // class type ("Ci" is "const int") but after a pointer or reference sign: "CPc" is
    // "char*const", while "PCc" is "const char*".
    OldType type()
    {
        Depth d(*this);
        std::vector<const char*> quals;
        for (;;) {
            const char c = peek();
            if (c == 'C') quals.push_back("const");
            else if (c == 'S') quals.push_back("signed");
            else if (c == 'U') quals.push_back("unsigned");
            else if (c == 'V') quals.push_back("volatile");
            else break;
            ++pos;
        }
        std::string prefix;
        for (const char* q : quals) prefix += std::string(q) + " ";
        std::string suffix;  // qualifier words after a declarator sign
        for (std::size_t i = 0; i < quals.size(); ++i) suffix += (i == 0 ? "" : " ") + std::string(quals[i]);

        OldType t;
        const char c = peek();
        // peek gave '\0' here, so the end must be told apart from a real code before the table
        // scan.
        if (at_end()) throw Failure();
        // The basic-type table is searched before the digit, Q, P, R, M, F and A branches, so a
        // table entry using one of those letters would shadow that branch.
        for (const OldBasic& b : kOldBasics) {
            if (b.code == c) {
                ++pos;
                t.left = prefix + b.text;
                return t;
            }
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == 'Q') {
            t.left = prefix + qualified_name();
            return t;
        }
        if (c == 'P' || c == 'R') {
            ++pos;
            // The qualifiers read before "P" or "R" belong to the pointer itself and are written
            // after its sign through suffix.
            return add_level(type(), std::string(c == 'P' ? "*" : "&") + suffix);
        }
        // Member pointer: the class name, then the member's type. "M3Fooi" gives "int Foo::*"; for
        // a function member, "M3FooFi_v" gives "void (Foo::*)(int)" through add_level.
        if (c == 'M') {
            ++pos;
            const std::string cls = qualified_name();
            OldType member = type();
            if (member.functionOrArray) return add_level(member, cls + "::*" + suffix);
            member.left += " " + cls + "::*" + suffix;
            return member;
        }
        // Parameters are read up to '_', then the return type follows; "F_v" gives "void()". Input
        // that ends before the '_' fails.
        if (c == 'F') {
            ++pos;
            std::string params;
            bool first = true;
            while (!consume('_')) {
                if (at_end()) throw Failure();
                if (!first) params += ", ";
                params += type().text();
                first = false;
            }
            OldType ret = type();
            t.left = ret.text();
            t.right = "(" + params + ")";
            t.functionOrArray = true;
            return t;
        }
        // One or more "A<digits>_" dimensions, then the element type. "A10_i" gives left "int" and
        // right "[10]"; the substring leaves out the '_' just consumed.
        if (c == 'A') {
            std::string dims;
            while (consume('A')) {
                const std::size_t from = pos;
                while (std::isdigit(static_cast<unsigned char>(peek()))) ++pos;
                if (pos == from || !consume('_')) throw Failure();
                dims += "[" + s.substr(from, pos - 1 - from) + "]";
            }
            OldType element = type();
            t.left = element.left;
            t.right = dims + element.right;
            t.functionOrArray = true;
            return t;
        }
        throw Failure();
    }

private:
    struct Depth {
        explicit Depth(OldDecoder& d) : dec(d)
        {
            if (++dec.depth > kMaxDepth) throw Failure();
        }
        ~Depth() { --dec.depth; }
        OldDecoder& dec;
    };

    // Wraps a function or array type as "ret (sym" … ")(args)" the first time. Later levels only
    // add to the sign inside the parentheses.
    static OldType add_level(OldType inner, const std::string& sym)
    {
        if (inner.functionOrArray && !inner.grouped) {
            inner.left += " (" + sym;
            inner.right = ")" + inner.right;
            inner.grouped = true;
        } else {
            inner.left += sym;
        }
        return inner;
    }

    // Arguments between '<' and '>' (exclusive): "," in the name, ", " in the output.
    std::string template_args(std::size_t from, std::size_t to)
    {
        std::string out = "<";
        std::size_t p = from;
        bool first = true;
        while (p < to) {
            if (!first) out += ", ";
            first = false;
            std::size_t stop = p;
            auto until_separator = [&](std::size_t q) {
                while (q < to && s[q] != ',' && s[q] != '>') ++q;
                return q;
            };
            if (s[p] == '&') {
                stop = until_separator(p + 1);
                out += s.substr(p, stop - p);
            } else if (s[p] == '=') {
                stop = until_separator(p + 1);
                out += s.substr(p + 1, stop - p - 1);
            } else {
                std::size_t q = p;
                while (q < to && std::isdigit(static_cast<unsigned char>(s[q]))) ++q;
                if (q > p && (q == to || s[q] == ',' || s[q] == '>')) {
                    out += s.substr(p, q - p);
                    stop = q;
                } else {
                    // The nested decoder starts from the current depth count, so nesting through
                    // template arguments still reaches kMaxDepth.
                    OldDecoder inner(s, p, to);
                    inner.depth = depth;
                    out += inner.type().text();
                    stop = inner.position();
                }
            }
            // After each argument there must be a ',' or the range end. A trailing ',' with
            // nothing after it fails.
            if (stop < to) {
                if (s[stop] != ',') throw Failure();
                ++stop;
                if (stop == to) throw Failure();
            }
            p = stop;
        }
        // out always holds at least "<". The space keeps a nested argument's '>' from running into
        // the closing one, as in "Foo<Bar<int> >".
        if (out.back() == '>') out += ' ';
        return out + ">";
    }

    const std::string& s;
    std::size_t pos;
    std::size_t end;
    int depth = 0;
};

// Callers must pass size of at least 1. At most size - 1 bytes are copied, then the terminator is
// written, so longer text is cut silently.
void copy_cut(const std::string& text, char* buffer, std::size_t size)
{
    const std::size_t keep = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), keep);
    buffer[keep] = '\0';
}

// Parameters after "F" up to the end of the name: "," between them, "e" for a final "...".
std::string old_parameters(OldDecoder& d)
{
    // A lone "v" as the only remaining code means an empty list, giving "()".
    if (d.peek() == 'v' && d.peek(1) == '\0') {
        d.consume('v');
        return "";
    }
    std::string out;
    bool first = true;
    while (!d.at_end()) {
        // Parameters are joined by "," without a space, unlike template arguments, which use ", ".
        if (!first) out += ",";
        // "e" is accepted only as the last code and adds "...". Anything after it fails.
        if (d.peek() == 'e') {
            d.consume('e');
            if (!d.at_end()) throw Failure();
            out += "...";
            break;
        }
        out += d.type().text();
        first = false;
    }
    return out;
}

// First finds the base name and the index (rest) where the class and signature encoding starts,
// then decodes it. Any decoding error propagates to Demangle as Failure.
std::string demangle_old(const std::string& m)
{
    std::string base;
    std::size_t rest = std::string::npos;

    // Operator names: "__" code [template arguments] "__".
    if (m.compare(0, 2, "__") == 0) {
        // The first table code that is followed either by the end of the name or by "__" is taken.
        for (const OldOperator& op : kOldOperators) {
            const std::size_t n = std::strlen(op.code);
            if (m.compare(2, n, op.code) != 0) continue;
            const std::size_t after = 2 + n;
            if (after == m.size()) {
                base = op.text;
                rest = m.size();
                break;
            }
            if (m.compare(after, 2, "__") == 0) {
                base = op.text;
                rest = after + 2;
                break;
            }
        }
        // A failed conversion-type decode is ignored, and the name falls through to the plain "__"
        // split below.
        if (rest == std::string::npos && m.compare(2, 2, "op") == 0) {
            // Conversion operator: "__op" type "__".
            try {
                OldDecoder d(m, 4, m.size());
                const std::string t = d.type().text();
                if (m.compare(d.position(), 2, "__") == 0) {
                    base = "operator " + t;
                    rest = d.position() + 2;
                }
            } catch (const Failure&) {
            }
        }
    }
    if (rest == std::string::npos) {
        // Leading underscores are skipped, so the "__" search does not match them. The name and
        // its leading underscores still go into base.
        std::size_t i = 0;
        while (i < m.size() && m[i] == '_') ++i;
        const std::size_t split = i < m.size() ? m.find("__", i) : std::string::npos;
        if (split == std::string::npos) return m.substr(0, kBaseNameMax);
        std::size_t r = split + 2;
        while (r < m.size() && m[r] == '_') ++r;
        // Underscores beyond the first two at the split belong to the name: "foo___3Bar" gives
        // base "foo_" and class "Bar".
        base = m.substr(0, split) + m.substr(split + 2, r - split - 2);
        rest = r;
    }
    if (base.size() > kBaseNameMax) base.resize(kBaseNameMax);

    OldDecoder d(m, rest, m.size());
    const char c = d.peek();
    // The operator table maps constructors and destructors to the markers "!" and "~".
    const bool ctor = base == "!", dtor = base == "~";
    if (std::isdigit(static_cast<unsigned char>(c)) || c == 'Q') {
        std::string last;
        const std::string cls = d.qualified_name(&last);
        std::string out;
        // "__ct__3FooFv" gives "Foo::Foo()"; the destructor form gives "Foo::~Foo()".
        if (ctor || dtor) {
            out = cls + (dtor ? "::~" : "::") + last;
        } else {
            out = cls + "::" + base;
            // A class name with nothing after it is a static member datum: "x__3Foo" gives
            // "Foo::x".
            if (d.at_end()) return out;
        }
        const bool isConst = d.consume('C');
        const bool isVolatile = d.consume('V');
        // After the class, only "C" and "V" (in that order) may come before the required "F".
        if (!d.consume('F')) throw Failure();
        out += "(" + old_parameters(d) + ")";
        if (isConst) out += " const";
        if (isVolatile) out += " volatile";
        return out;
    }
    if (c == 'F') {
        // A constructor or destructor without a class cannot be written, so the input comes back
        // unchanged.
        if (ctor || dtor) return m;
        d.consume('F');
        return base + "(" + old_parameters(d) + ")";
    }
    return m;
}

}  // namespace

void Demangle(const char* name, char* buffer, std::size_t size)
{
    // An unusable buffer is left untouched. A null name gives an empty string.
    if (buffer == nullptr || size == 0) return;
    if (name == nullptr) {
        buffer[0] = '\0';
        return;
    }
    // Names starting with "__" or "_Z" go to the Itanium stage first; only if that fails are they
    // tried as the older scheme. Reading name[1] is within the string because name[0] was '_'.
    if ((name[0] == '_' && name[1] == '_') || (name[0] == '_' && name[1] == 'Z')) {
        if (DemangleItanium(name, buffer, size)) return;
    }
    std::string m = name;
    // A two-character prefix of '_' followed by '#', '%' or '@' is dropped before decoding and
    // also from a name returned as is.
    if (m.size() >= 2 && m[0] == '_' && (m[1] == '#' || m[1] == '%' || m[1] == '@')) m.erase(0, 2);
    try {
        copy_cut(demangle_old(m), buffer, size);
    } catch (...) {
        copy_cut(m, buffer, size);
    }
}

}  // namespace internal
}  // namespace ryn
