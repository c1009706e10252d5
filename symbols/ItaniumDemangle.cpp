// Recursive-descent decoder of Itanium C++ ABI mangled names. Every construct it does not know makes the whole
// name fail, and the caller falls back to the name itself. Depth and work are bounded so that crafted names cannot
// exhaust the stack or take exponential time through substitution references.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "symbols/Demangle.h"
#include "symbols/DemangleTables.h"

namespace ryn {
namespace internal {

namespace {

using namespace demangle_tables;

// Guard checks two limits: how deeply guarded calls are nested at once, and the total number of
// guarded calls for the whole name, which never goes back down.
constexpr int kMaxDepth = 256;
constexpr long kMaxWork = 50000;
// Cap in characters (65536) on each string passed to check_size.
constexpr std::size_t kMaxOutput = 1 << 16;

// Thrown for every rejection; DemangleItanium catches it and returns the input name instead.
struct Failure {};

// A type's text split around the place where an outer declarator goes: "void(*" + ")(int)".
struct TypeText {
    // Plain has no declarator yet. Declarator means add_level appended a pointer, reference or
    // member-pointer symbol. FunctionOrArray means right holds a parameter list or array bounds,
    // which a later declarator must be parenthesised around.
    enum Kind { Plain, Declarator, FunctionOrArray };
    std::string left, right;
    Kind kind = Plain;
    // Set once add_level has inserted the parentheses, so further levels only append their symbol.
    bool grouped = false;
    std::string text() const { return left + right; }
};

// Filled by the name functions and read by encoding to decide on a return type and trailing
// qualifiers.
struct NameInfo {
    bool templated = false;    // last component carried template arguments
    // Set for constructors, destructors and conversion operators, whose encodings carry no return
    // type even when templated.
    bool ctorDtorConv = false;
    std::string cv;            // qualifier words of a nested name, for member functions
};

// Decodes one name in a forward pass over in[0..len); pos only moves back when retype replays a
// recorded type or special_name rereads a character. candidates is the table that S_ and S<n>_
// index, and templateArgs is what T_ resolves to.
class Decoder {
public:
    Decoder(const char* s, std::size_t n) : in(s), len(n) {}

    // The whole input must be used; trailing characters fail the name.
    std::string top()
    {
        std::string out = encoding();
        if (pos != len) throw Failure();
        return out;
    }

private:
    // A substitution candidate. Text ones hold the decoded prefix; type ones hold the start offset
    // and are decoded again by retype, which keeps their declarator structure.
    struct Candidate {
        bool isType;
        std::size_t position;  // of a type, decoded again on use
        std::string text;
    };

    const char* in;
    std::size_t len;
    std::size_t pos = 0;
    int depth = 0;
    long work = 0;
    // Off while retype replays a type, so the replay neither appends duplicate candidates nor
    // replaces templateArgs.
    bool recording = true;
    std::vector<Candidate> candidates;
    // Arguments of the most recent template argument list read at name level while recording: T_
    // is element 0 and T0_ element 1.
    std::vector<std::string> templateArgs;

    // depth drops again when the guarded call returns or unwinds, but work never does. That way
    // kMaxWork also caps effort spent on repeated replays of substitutions.
    struct Guard {
        explicit Guard(Decoder& d) : dec(d)
        {
            if (++dec.depth > kMaxDepth || ++dec.work > kMaxWork) throw Failure();
        }
        ~Guard() { --dec.depth; }
        Decoder& dec;
    };

    // Past the end peek gives '\0', so lookahead tests need no bounds check of their own.
    char peek(std::size_t ahead = 0) const { return pos + ahead < len ? in[pos + ahead] : '\0'; }
    bool at_end() const { return pos >= len; }
    bool consume(char c)
    {
        // The at_end test keeps consume('\0') from succeeding on the end-of-input value.
        if (peek() != c || at_end()) return false;
        ++pos;
        return true;
    }
    void expect(char c)
    {
        if (!consume(c)) throw Failure();
    }
    static void check_size(const std::string& s)
    {
        if (s.size() > kMaxOutput) throw Failure();
    }
    void add_text_candidate(const std::string& text)
    {
        if (recording) candidates.push_back(Candidate{false, 0, text});
    }
    void add_type_candidate(std::size_t start)
    {
        if (recording) candidates.push_back(Candidate{true, start, {}});
    }

    // number ::= [n] digits
    std::string number()
    {
        // Kept as text, so any number of digits is accepted without conversion: "n12" gives "-12".
        std::string out;
        if (consume('n')) out = "-";
        if (!std::isdigit(static_cast<unsigned char>(peek()))) throw Failure();
        while (std::isdigit(static_cast<unsigned char>(peek()))) out += in[pos++];
        return out;
    }

    std::string source_name()
    {
        // Length-prefixed identifier: for "3foo", n becomes 3 and "foo" is returned.
        std::size_t n = 0;
        if (!std::isdigit(static_cast<unsigned char>(peek()))) throw Failure();
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            n = n * 10 + static_cast<std::size_t>(in[pos++] - '0');
            // Stopping once n passes len keeps the accumulation from overflowing; such a length
            // would fail below anyway.
            if (n > len) throw Failure();
        }
        // A zero length, or one longer than the characters left, fails.
        if (n == 0 || n > len - pos) throw Failure();
        std::string s(in + pos, n);
        pos += n;
        return s;
    }

    static const Operator* find_operator(char a, char b)
    {
        // Linear search of the operator table for the two-character code; null when absent.
        for (const Operator& op : kOperators) {
            if (op.code[0] == a && op.code[1] == b) return &op;
        }
        return nullptr;
    }

    // h<n>_ gives "(n)" and v<a>_<b>_ gives "(a,b)"; any other character fails.
    std::string call_offset()
    {
        if (consume('h')) {
            std::string n = number();
            expect('_');
            return "(" + n + ")";
        }
        if (consume('v')) {
            std::string a = number();
            expect('_');
            std::string b = number();
            expect('_');
            return "(" + a + "," + b + ")";
        }
        throw Failure();
    }

    // ---- encodings and names

    std::string encoding()
    {
        Guard g(*this);
        // Names starting with T or GV are special entities: tables, typeinfo, thunks and guard
        // variables.
        if (peek() == 'T' || (peek() == 'G' && peek(1) == 'V')) return special_name();
        NameInfo info;
        const std::string name = this->name(info, true);
        // Nothing after the name, or the E closing a local name, or the _ of a discriminator,
        // means a data name with no parameter list.
        if (at_end() || peek() == 'E' || peek() == '_') return name;
        std::string out;
        // Only template functions that are not constructors, destructors or conversions carry
        // their return type first, so it is read before the parameters.
        if (info.templated && !info.ctorDtorConv) out = type().text() + " ";
        out += name;
        out += parameter_list();
        out += info.cv;
        check_size(out);
        return out;
    }

    std::string parameter_list()
    {
        // A lone v as the only parameter (last character, or followed by E) prints as "()".
        if (peek() == 'v' && (pos + 1 == len || peek(1) == 'E')) {
            ++pos;
            return "()";
        }
        std::string out = "(";
        bool first = true;
        while (!at_end() && peek() != 'E') {
            if (!first) out += ", ";
            out += type().text();
            first = false;
            check_size(out);
        }
        // A function encoding needs at least one parameter type; an empty list fails.
        if (first) throw Failure();
        return out + ")";
    }

    std::string special_name()
    {
        if (consume('G')) {
            expect('V');
            NameInfo info;
            return "guard variable for " + name(info, true);
        }
        expect('T');
        // The character after T picks the kind, and pos moves past it before the switch.
        const char c = peek();
        ++pos;
        switch (c) {
        case 'V': return "virtual table for " + type().text();
        case 'T': return "VTT for " + type().text();
        case 'I': return "typeinfo structure for " + type().text();
        case 'S': return "typeinfo name for " + type().text();
        case 'h': {
            std::string n = number();
            expect('_');
            return "virtual thunk (" + n + ") to " + encoding();
        }
        case 'v': {
            // Steps back onto the v so call_offset reads the v<a>_<b>_ form itself.
            --pos;
            std::string off = call_offset();
            return "virtual thunk " + off + " to " + encoding();
        }
        case 'c': {
            std::string a = call_offset();
            std::string b = call_offset();
            // Both offsets are already parenthesised, so "Tch0_h4_" gives "covariant virtual thunk
            // ((0)(4)) to " followed by the target encoding.
            return "covariant virtual thunk (" + a + b + ") to " + encoding();
        }
        default: throw Failure();
        }
    }

    // nameLevel is true only for the names of encodings. Names inside types pass false, so their
    // template arguments never replace templateArgs.
    std::string name(NameInfo& info, bool nameLevel)
    {
        Guard g(*this);
        if (peek() == 'Z') return local_name(info);
        if (peek() == 'N') return nested_name(info, nameLevel);
        std::string out;
        bool isTemplateName = false;
        if (peek() == 'S' && peek(1) == 't') {
            pos += 2;
            out = "std::" + unqualified_name(info);
            isTemplateName = true;
        } else if (peek() == 'S') {
            // A substituted name is already in the table, so it is not added again before template
            // arguments.
            out = substitution();
        } else {
            out = unqualified_name(info);
            isTemplateName = true;
        }
        if (peek() == 'I') {
            // The template name without its arguments is added before the arguments are read, so
            // it takes its index ahead of anything recorded inside them.
            if (isTemplateName) add_text_candidate(out);
            out += template_args(nameLevel);
            info.templated = true;
        }
        return out;
    }

    std::string local_name(NameInfo& info)
    {
        // The form is Z, the function encoding, E, then s for a string literal or the local
        // entity, then an optional _<n> discriminator printed as " # n".
        expect('Z');
        std::string out = encoding();
        expect('E');
        if (consume('s')) {
            out += "literal string";
        } else {
            NameInfo inner;
            out += "::" + encoding_in_local(inner);
            // The outer encoding decides about a return type and parameters from the local
            // entity's info, not the enclosing function's.
            info = inner;
        }
        if (consume('_')) out += " # " + number();
        return out;
    }

    // The entity of a local name: a name, and for a function its parameter list.
    std::string encoding_in_local(NameInfo& info)
    {
        const std::string n = name(info, true);
        if (at_end() || peek() == 'E' || peek() == '_') return n;
        std::string out;
        if (info.templated && !info.ctorDtorConv) out = type().text() + " ";
        out += n + parameter_list() + info.cv;
        // Cleared once a parameter list was printed here, so the caller's encoding adds neither a
        // return type nor qualifiers a second time.
        info = NameInfo();
        return out;
    }

    std::string nested_name(NameInfo& info, bool nameLevel)
    {
        expect('N');
        std::string cv;
        // The qualifiers may come in any order but always print as const, volatile, restrict; they
        // end up after a member function's parameter list.
        bool hasR = false, hasV = false, hasK = false;
        for (;;) {
            if (consume('r')) hasR = true;
            else if (consume('V')) hasV = true;
            else if (consume('K')) hasK = true;
            else break;
        }
        if (hasK) cv += "const ";
        if (hasV) cv += "volatile ";
        if (hasR) cv += "restrict ";
        info.cv = cv;

        std::string out;
        std::string lastSource;
        bool first = true;
        bool prefixIsCandidate = false;  // what `out` holds may be referenced later
        while (!consume('E')) {
            if (at_end()) throw Failure();
            // Each prefix is added only when another component follows it. For N3foo3barE the
            // table gets "foo" but not "foo::bar"; a use of the whole name as a type adds that in
            // type().
            if (!first && prefixIsCandidate) add_text_candidate(out);
            // Reset per component so the flags describe only the last one, which decides the
            // return type.
            info.templated = false;
            info.ctorDtorConv = false;
            std::string part;
            prefixIsCandidate = true;
            const char c = peek();
            if (c == 'S') {
                // A substitution or std may only open the nested name.
                if (!first) throw Failure();
                if (peek(1) == 't') {
                    pos += 2;
                    part = "std";
                    prefixIsCandidate = false;
                } else {
                    part = substitution();  // already a candidate, or an abbreviation (never one)
                    prefixIsCandidate = false;
                }
            } else if (c == 'T') {
                part = template_param();
            } else if (c == 'C' || (c == 'D' && (peek(1) == '0' || peek(1) == '1' || peek(1) == '2'))) {
                // Constructors and destructors take the last source-name component as the class
                // name; without one the name fails.
                if (lastSource.empty()) throw Failure();
                part = ctor_dtor(lastSource);
                info.ctorDtorConv = true;
            } else {
                part = unqualified_name(info);
                // Only length-prefixed identifiers update it; operator and template-parameter
                // components do not.
                if (std::isdigit(static_cast<unsigned char>(c))) lastSource = part;
            }
            out += first ? part : "::" + part;
            first = false;
            if (peek() == 'I') {
                // As in name: the prefix without arguments is added first, and the prefix with
                // arguments is added once another component follows.
                if (prefixIsCandidate) add_text_candidate(out);
                out += template_args(nameLevel);
                info.templated = true;
                prefixIsCandidate = true;
            }
            check_size(out);
        }
        // An empty NE fails.
        if (first) throw Failure();
        return out;
    }

    std::string ctor_dtor(const std::string& className)
    {
        // kind is C or D, as both callers check. The next character is the variant, and an unknown
        // variant fails.
        const char kind = in[pos++];
        const char variant = peek();
        ++pos;
        if (kind == 'C') {
            switch (variant) {
            // C1 and D1 print the plain name; C2, C3, D0 and D2 add a bracketed tag.
            case '1': return className;
            case '2': return className + "[base]";
            case '3': return className + "[new]";
            default: throw Failure();
            }
        }
        switch (variant) {
        case '0': return "~" + className + "[virtual]";
        case '1': return "~" + className;
        case '2': return "~" + className + "[base]";
        default: throw Failure();
        }
    }

    std::string unqualified_name(NameInfo& info)
    {
        const char c = peek();
        if (std::isdigit(static_cast<unsigned char>(c))) return source_name();
        // v<digit><source-name> is a vendor operator: "v13foo" skips "v1" and gives "operator
        // foo".
        if (c == 'v' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
            pos += 2;
            return "operator " + source_name();
        }
        // cv<type> is a conversion operator, flagged so no return type is printed.
        if (c == 'c' && peek(1) == 'v') {
            pos += 2;
            info.ctorDtorConv = true;
            return "operator " + type().text();
        }
        // Any other code starting with a lowercase letter must be in the operator table.
        if (std::islower(static_cast<unsigned char>(c))) {
            const Operator* op = find_operator(c, peek(1));
            if (op == nullptr) throw Failure();
            pos += 2;
            return std::string("operator") + op->text;
        }
        throw Failure();
    }

    std::string template_args(bool record)
    {
        Guard g(*this);
        expect('I');
        std::string out = "<";
        std::vector<std::string> args;
        while (!consume('E')) {
            if (at_end()) throw Failure();
            if (!args.empty()) out += ", ";
            std::string arg;
            // Each argument is a literal (L...E), an expression (X...E) or a type.
            if (peek() == 'L') arg = literal();
            else if (peek() == 'X') {
                ++pos;
                arg = expression();
                expect('E');
            } else {
                arg = type().text();
            }
            out += arg;
            args.push_back(std::move(arg));
            check_size(out);
        }
        // IE with no arguments fails.
        if (args.empty()) throw Failure();
        // Nested closers get a space between them, as in "A<B<C> >", never ">>".
        if (out.back() == '>') out += ' ';
        out += '>';
        // Only name-level lists read while recording become what template parameters refer to.
        if (record && recording) templateArgs = std::move(args);
        return out;
    }

    std::string template_param()
    {
        expect('T');
        std::size_t index = 0;
        // shown is 1-based for the fallback text: T_ is index 0 shown as __T1, and T0_ is index 1
        // shown as __T2.
        std::string shown = "1";
        if (!consume('_')) {
            std::string n = number();
            if (n[0] == '-') throw Failure();
            expect('_');
            // Digit strings longer than nine are clamped so stoul stays in range; such an index
            // just misses templateArgs and takes the fallback.
            index = std::stoul(n.size() > 9 ? std::string("999999999") : n) + 1;
            shown = std::to_string(index + 1);
        }
        // Without a recorded argument at that index, the placeholder __T<n> is printed.
        if (index < templateArgs.size()) return templateArgs[index];
        return "__T" + shown;
    }

    std::string substitution()
    {
        expect('S');
        const char c = peek();
        // Single-character abbreviations are tried before numbered references.
        for (const Abbreviation& a : kAbbreviations) {
            if (a.code == c) {
                ++pos;
                std::string out = a.full;
                // A constructor or destructor of the abbreviated class: "std::string::string", "::~string".
                if (peek() == 'C' || (peek() == 'D' && (peek(1) == '0' || peek(1) == '1' || peek(1) == '2')))
                    out += "::" + ctor_dtor(a.shortName);
                return out;
            }
        }
        // S_ is candidate 0 and S<seq>_ is seq+1, with seq in base 36 using 0-9 then A-Z: S0_ is
        // 1, SA_ is 11, S10_ is 37.
        std::size_t index = 0;
        if (!consume('_')) {
            std::size_t seq = 0;
            bool any = false;
            while (!at_end() && peek() != '_') {
                const char d = in[pos++];
                std::size_t v;
                if (d >= '0' && d <= '9') v = static_cast<std::size_t>(d - '0');
                else if (d >= 'A' && d <= 'Z') v = static_cast<std::size_t>(d - 'A' + 10);
                else throw Failure();
                seq = seq * 36 + v;
                // Bounding seq by four times the input length keeps seq * 36 from overflowing.
                if (seq > len * 4) throw Failure();
                any = true;
            }
            // A run with no digits, ended by the end of input, fails.
            if (!any) throw Failure();
            expect('_');
            index = seq + 1;
        }
        // A reference must name a candidate already recorded, so forward references fail.
        if (index >= candidates.size()) throw Failure();
        const Candidate cand = candidates[index];
        if (!cand.isType) return cand.text;
        // Type candidates are re-decoded from their start and flattened to text here;
        // substitution_type keeps their structure instead.
        return retype(cand.position).text();
    }

    TypeText retype(std::size_t position)
    {
        // pos and recording are restored afterwards, so the caller continues where it stood.
        const std::size_t saved = pos;
        const bool savedRecording = recording;
        pos = position;
        recording = false;
        TypeText t = type();
        pos = saved;
        recording = savedRecording;
        return t;
    }

    TypeText substitution_type()
    {
        // As a type, a reference to a type candidate keeps its declarator structure.
        const std::size_t start = pos;
        // After S, a '_', digit or uppercase letter marks a numbered reference; anything else is
        // handed to substitution.
        if (peek(1) == '_' || std::isdigit(static_cast<unsigned char>(peek(1))) ||
            std::isupper(static_cast<unsigned char>(peek(1)))) {
            ++pos;
            std::size_t index = 0;
            if (!consume('_')) {
                std::size_t seq = 0;
                while (!at_end() && peek() != '_') {
                    const char d = in[pos++];
                    std::size_t v;
                    if (d >= '0' && d <= '9') v = static_cast<std::size_t>(d - '0');
                    else if (d >= 'A' && d <= 'Z') v = static_cast<std::size_t>(d - 'A' + 10);
                    else throw Failure();
                    seq = seq * 36 + v;
                    if (seq > len * 4) throw Failure();
                }
                expect('_');
                index = seq + 1;
            }
            if (index >= candidates.size()) throw Failure();
            const Candidate cand = candidates[index];
            // Unlike substitution, a type candidate comes back with its left, right and kind. A
            // later pointer to a substituted function type is therefore still parenthesised.
            if (cand.isType) return retype(cand.position);
            TypeText t;
            t.left = cand.text;
            return t;
        }
        pos = start;
        TypeText t;
        t.left = substitution();
        return t;
    }

    // ---- types

    TypeText type()
    {
        Guard g(*this);
        // start covers the qualifiers too, so the qualified form can be recorded as its own
        // candidate.
        const std::size_t start = pos;
        std::string quals;
        bool hasR = false, hasV = false, hasK = false;
        for (;;) {
            if (consume('r')) hasR = true;
            else if (consume('V')) hasV = true;
            else if (consume('K')) hasK = true;
            else if (peek() == 'U') {
                ++pos;
                // U<source-name> is consumed and dropped.
                source_name();  // vendor qualifier, not shown
            } else break;
        }
        if (hasK) quals += "const ";
        if (hasV) quals += "volatile ";
        if (hasR) quals += "restrict ";
        // True when any qualifier was consumed, a vendor one included.
        const bool qualified = pos != start;
        const std::size_t afterQualifiers = pos;

        TypeText t;
        bool candidate = true;
        const char c = peek();
        if (at_end()) throw Failure();
        const Builtin* builtin = nullptr;
        // The loop does not stop at the first hit, so if a code repeats, the last table entry
        // wins.
        for (const Builtin& b : kBuiltins) {
            if (b.code == c) builtin = &b;
        }
        if (builtin != nullptr) {
            ++pos;
            t.left = builtin->text;
            // Builtins never become candidates.
            candidate = false;
        } else if (c == 'u') {
            ++pos;
            t.left = source_name();
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == 'N') {
            NameInfo info;
            t.left = name(info, false);
        } else if (c == 'S') {
            if (peek(1) == 't') {
                NameInfo info;
                t.left = name(info, false);
            } else {
                t = substitution_type();
                // A plain substitution is not recorded again. With template arguments, the
                // combined text becomes a new plain type and a candidate.
                candidate = false;
                if (peek() == 'I') {
                    t.left = t.text() + template_args(false);
                    t.right.clear();
                    t.kind = TypeText::Plain;
                    t.grouped = false;
                    candidate = true;
                }
            }
        } else if (c == 'T') {
            t.left = template_param();
            if (peek() == 'I') {
                add_type_candidate(start);
                t.left += template_args(false);
            }
        } else if (c == 'P' || c == 'R' || c == 'O') {
            ++pos;
            TypeText inner = type();
            // P, R and O wrap the inner type with *, & or &&.
            t = add_level(inner, c == 'P' ? "*" : c == 'R' ? "&" : "&&");
        } else if (c == 'M') {
            ++pos;
            const std::string cls = type().text();
            TypeText inner = type();
            // M<class><member type> reads the class first, then the member type, and appends "
            // Cls::*" as the declarator.
            t = add_level(inner, " " + cls + "::*");
        } else if (c == 'A') {
            ++pos;
            std::string dim;
            if (std::isdigit(static_cast<unsigned char>(peek()))) {
                dim = number();
                if (dim == "0") dim = "*";
            } else if (peek() != '_') {
                // A dimension that is not a number is read as an expression; A_ leaves it empty,
                // giving "[]".
                dim = expression();
            }
            expect('_');
            TypeText element = type();
            t.left = element.left;
            t.right = "[" + dim + "]" + element.right;
            t.kind = TypeText::FunctionOrArray;
            // Qualifiers read before an array or function type are not printed.
            quals.clear();
        } else if (c == 'F') {
            ++pos;
            std::string prefix;
            if (consume('Y')) prefix = "extern \"C\"";
            TypeText ret = type();
            std::string params = parameter_list();
            // The function type must be closed by E after its parameter list.
            expect('E');
            t.left = prefix + ret.text();
            t.right = params;
            t.kind = TypeText::FunctionOrArray;
            quals.clear();
        } else if (c == 'C' || c == 'G') {
            ++pos;
            t.left = (c == 'C' ? "complex " : "imaginary ") + type().text();
        } else {
            throw Failure();
        }

        // Plain types take qualifiers in front ("const Foo"), declarators after them ("Foo*const
        // ").
        if (!quals.empty()) {
            if (t.kind == TypeText::Plain) t.left = quals + t.left;
            else if (t.kind == TypeText::Declarator) t.left += quals;
        }
        // A qualified type is a candidate after its unqualified form (which counts unless it is a builtin or a
        // plain substitution).
        if (qualified && candidate) add_type_candidate(afterQualifiers);
        // For PK3Foo, the inner call records "Foo" then "const Foo", and this level then records
        // "const Foo*". So S_ is Foo, S0_ is const Foo and S1_ is const Foo*.
        if (qualified || candidate) add_type_candidate(start);
        check_size(t.left);
        check_size(t.right);
        return t;
    }

    static TypeText add_level(const TypeText& inner, const std::string& sym)
    {
        TypeText t = inner;
        // Only the first declarator over a function or array adds parentheses. Pointer to pointer
        // to function gives "R(**" with ")(A)".
        if (inner.kind == TypeText::FunctionOrArray && !inner.grouped) {
            t.left = inner.left + "(" + sym;
            t.right = ")" + inner.right;
            t.grouped = true;
        } else {
            t.left += sym;
        }
        t.kind = TypeText::Declarator;
        return t;
    }

    // ---- literals and expressions

    std::string literal()
    {
        Guard g(*this);
        expect('L');
        // L_Z<encoding>E names an external entity, printed as its decoded name.
        if (peek() == '_' && peek(1) == 'Z') {
            pos += 2;
            std::string out = encoding();
            expect('E');
            return out;
        }
        const char c = peek();
        std::string out;
        switch (c) {
        case 'a':
        case 'c':
        case 'h':
        case 'i':
        // These type codes print just the number. The cases below add a suffix, or for b map 0 and
        // 1 to false and true.
        case 's': ++pos; out = number(); break;
        case 'b':
            ++pos;
            out = number();
            if (out == "0") out = "false";
            else if (out == "1") out = "true";
            else out += "bool";
            break;
        case 'j':
        case 't': ++pos; out = number() + "u"; break;
        case 'l': ++pos; out = number() + "l"; break;
        case 'm': ++pos; out = number() + "ul"; break;
        case 'x': ++pos; out = number() + "ll"; break;
        case 'y': ++pos; out = number() + "ull"; break;
        default: {
            // Any other type is printed as a cast in front of the number, as in "(T)42".
            const std::string t = type().text();
            out = "(" + t + ")" + number();
            break;
        }
        }
        expect('E');
        return out;
    }

    std::string expression()
    {
        Guard g(*this);
        if (peek() == 'L') return literal();
        if (peek() == 'T') return template_param();
        const Operator* op = find_operator(peek(), peek(1));
        // Operators of kind 0 are not accepted in expressions.
        if (op == nullptr || op->kind == 0) throw Failure();
        pos += 2;
        // kind 1 prefixes one operand, 2 joins two in parentheses, 3 is the conditional, and any
        // other kind reads a type and one operand as a cast.
        switch (op->kind) {
        case 1: return std::string(op->text) + expression();
        case 2: {
            std::string a = expression();
            std::string b = expression();
            return "(" + a + op->text + b + ")";
        }
        case 3: {
            std::string a = expression();
            std::string b = expression();
            std::string c = expression();
            return "(" + a + "?" + b + ":" + c + ")";
        }
        default: {
            std::string t = type().text();
            std::string a = expression();
            return "((" + t + ")" + a + ")";
        }
        }
    }
};

void copy_cut(const char* text, std::size_t n, char* buffer, std::size_t size)
{
    // Truncates to size-1 characters and always terminates; size must be at least 1, which
    // DemangleItanium checks first.
    const std::size_t keep = std::min(n, size - 1);
    std::memcpy(buffer, text, keep);
    buffer[keep] = '\0';
}

}  // namespace

bool DemangleItanium(const char* name, char* buffer, std::size_t size)
{
    // Without room for even a terminator, nothing is written.
    if (buffer == nullptr || size == 0) return false;
    if (name == nullptr) {
        buffer[0] = '\0';
        return false;
    }
    // One extra leading underscore is dropped, so "__Z..." decodes like "_Z...". Any name starting
    // with '_' but not "_Z" loses that first character, in the fallback copy too.
    if (name[0] == '_' && name[1] != 'Z') ++name;
    const std::size_t n = std::strlen(name);
    // Names without the _Z prefix are copied through and reported as not demangled.
    if (n < 2 || name[0] != '_' || name[1] != 'Z') {
        copy_cut(name, n, buffer, size);
        return false;
    }
    try {
        // The decoder sees only the text after _Z.
        Decoder decoder(name + 2, n - 2);
        const std::string out = decoder.top();
        copy_cut(out.data(), out.size(), buffer, size);
        // True even when the decoded text was cut to fit the buffer.
        return true;
    } catch (...) {
        // Malformed names, limits and allocation failures all fall back to the name itself.
        copy_cut(name, n, buffer, size);
        return false;
    }
}

}  // namespace internal
}  // namespace ryn
