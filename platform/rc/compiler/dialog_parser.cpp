// The DIALOG statement and its controls.
#include "rc/compiler/compile_error.h"
#include "rc/compiler/script_parser.h"
#include "rc/format/blob_format.h"

#include <win16/styles.h>

#include <string_view>

namespace rc::compiler {

namespace {

// Which fields a control statement has and in what order; dialog_control branches on it to read
// them.
enum class Form {
    Text,    // KEYWORD text, id, x, y, cx, cy [, style]
    NoText,  // KEYWORD id, x, y, cx, cy [, style]
    Icon,    // ICON name, id, x, y [, cx, cy [, style]]
    Generic, // CONTROL text, id, class, style, x, y, cx, cy
};

// What a keyword stands for: the window class and the style its controls start from.
struct ControlStatement {
    const char* keyword;
    Form form;
    uint16_t class_code;
    uint32_t style; // besides WS_CHILD | WS_VISIBLE
};

// An entry's style is only a start: the statement's own style adds bits, or clears them with NOT.
// CONTROL has zeros here because its statement names class and style itself.
constexpr ControlStatement kControls[] = {
    {"LTEXT", Form::Text, format::kClassStatic, SS_LEFT | WS_GROUP},
    {"CTEXT", Form::Text, format::kClassStatic, SS_CENTER | WS_GROUP},
    {"RTEXT", Form::Text, format::kClassStatic, SS_RIGHT | WS_GROUP},
    {"PUSHBUTTON", Form::Text, format::kClassButton, BS_PUSHBUTTON | WS_TABSTOP},
    {"DEFPUSHBUTTON", Form::Text, format::kClassButton, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"CHECKBOX", Form::Text, format::kClassButton, BS_CHECKBOX | WS_TABSTOP},
    {"AUTOCHECKBOX", Form::Text, format::kClassButton, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"RADIOBUTTON", Form::Text, format::kClassButton, BS_RADIOBUTTON},
    {"AUTORADIOBUTTON", Form::Text, format::kClassButton, BS_AUTORADIOBUTTON},
    {"GROUPBOX", Form::Text, format::kClassButton, BS_GROUPBOX},
    {"EDITTEXT", Form::NoText, format::kClassEdit, ES_LEFT | WS_BORDER | WS_TABSTOP},
    {"LISTBOX", Form::NoText, format::kClassListBox, LBS_NOTIFY | WS_BORDER},
    {"SCROLLBAR", Form::NoText, format::kClassScrollBar, SBS_HORZ},
    {"ICON", Form::Icon, format::kClassStatic, SS_ICON},
    {"CONTROL", Form::Generic, 0, 0},
};

struct PredefinedClass {
    const char* name;
    uint16_t code;
};

// Names must be in capitals, since predefined_class raises only the name it is given.
constexpr PredefinedClass kClasses[] = {
    {"BUTTON", format::kClassButton},       {"EDIT", format::kClassEdit},
    {"STATIC", format::kClassStatic},       {"LISTBOX", format::kClassListBox},
    {"SCROLLBAR", format::kClassScrollBar}, {"COMBOBOX", format::kClassComboBox},
};

// Compares without regard to ASCII case, so "Button" finds BUTTON. Nothing comes back for a class
// that is not predefined.
std::optional<uint16_t> predefined_class(std::string_view name) {
    for (const auto& c : kClasses) {
        std::string_view candidate(c.name);
        if (candidate.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) {
            char a = name[i];
            if (a >= 'a' && a <= 'z')
                a = static_cast<char>(a - 'a' + 'A');
            same = a == candidate[i];
        }
        if (same)
            return c.code;
    }
    return std::nullopt;
}

// Used only when the script has no STYLE statement.
constexpr uint32_t kDefaultDialogStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr uint32_t kChildStyle = WS_CHILD | WS_VISIBLE;

} // namespace

// Reads the position and size, then the option statements up to BEGIN or '{', then the controls,
// and adds the finished record as a dialog resource. Nothing is written until the options are
// known, because the record starts with the style, which CAPTION and FONT can still change.
void ScriptParser::dialog(const ResourceId& name, const Token& statement) {
    skip_load_options();
    int16_t x = coordinate("x");
    comma("x");
    int16_t y = coordinate("y");
    comma("y");
    int16_t cx = coordinate("width");
    comma("width");
    int16_t cy = coordinate("height");

    // Optional, so that a STYLE of 0 is kept apart from no STYLE at all.
    std::optional<uint32_t> style;
    bool has_caption = false;
    std::string caption;
    uint16_t point_size = 0;
    std::string font_name;
    std::optional<ResourceId> menu_name;
    std::optional<ResourceId> class_name;
    // The options may come in any order; a repeated one replaces the earlier value.
    while (!m_in.peek().is_keyword("BEGIN") && !m_in.peek().is_punct('{')) {
        const Token& keyword = m_in.next();
        if (keyword.is_keyword("STYLE")) {
            // Evaluated without a base, so the script's style replaces the default instead of
            // adding to it.
            style = static_cast<uint32_t>(expression());
        } else if (keyword.is_keyword("CAPTION")) {
            has_caption = true;
            caption = strings("the caption");
        } else if (keyword.is_keyword("FONT")) {
            point_size = number16("point size", 1, 255);
            comma("the point size");
            font_name = strings("the font's name");
            if (font_name.empty())
                fail(keyword, "the font's name may not be empty");
        } else if (keyword.is_keyword("CLASS")) {
            const Token& at = m_in.peek();
            std::string text = strings("the dialog's class");
            if (text.empty())
                fail(at, "the dialog's class may not be empty");
            class_name = ResourceId(text);
        } else if (keyword.is_keyword("MENU")) {
            menu_name = resource_name();
        } else if (keyword.kind == TokenKind::End) {
            // Without this case a script that ends before BEGIN would never leave the loop.
            fail(statement, "DIALOG has no BEGIN");
        } else {
            fail(keyword, "expected STYLE, CAPTION, FONT, CLASS, MENU or BEGIN but found " +
                              keyword.describe());
        }
    }
    begin(statement);

    // A caption needs its bar and a font its flag, whichever style the script gave.
    uint32_t final_style = style.value_or(kDefaultDialogStyle);
    if (has_caption)
        final_style |= WS_CAPTION;
    // Zero means there was no FONT statement, since FONT takes sizes from 1 up.
    if (point_size != 0)
        final_style |= DS_SETFONT;

    // The record holds the count before the controls, but the count is known only after parsing
    // them, so they are gathered apart.
    ByteWriter controls;
    uint16_t count = 0;
    while (!at_end_of_block(statement)) {
        dialog_control(controls, m_in.next());
        // Tested before counting up: control 65535 still fits the 16-bit count, the next one
        // fails.
        if (count == 0xFFFF)
            fail(statement, "too many controls");
        ++count;
    }

    // The field order is the blob's format. Size and font name are written even without a FONT, as
    // 0 and an empty text, so the count stays where a reader expects it.
    ByteWriter out;
    out.u32(final_style);
    out.i16(x);
    out.i16(y);
    out.i16(cx);
    out.i16(cy);
    out.ident(menu_name);
    out.ident(class_name);
    out.text(caption);
    out.u16(point_size);
    out.text(font_name);
    out.u16(count);
    out.bytes(controls.data());
    add(format::kTypeDialog, name, out.take(), statement);
}

// Parses one control statement, whose keyword is already taken, and appends its record to out. The
// table entry supplies the form, class and starting style; the form then decides which fields are
// read.
void ScriptParser::dialog_control(ByteWriter& out, const Token& keyword) {
    const ControlStatement* kind = nullptr;
    for (const auto& candidate : kControls) {
        if (keyword.is_keyword(candidate.keyword)) {
            kind = &candidate;
            break;
        }
    }
    if (!kind)
        fail(keyword, "expected a control statement or END but found " + keyword.describe());

    std::optional<ResourceId> text;
    if (kind->form == Form::Icon) {
        const Token& at = m_in.peek();
        if (at.kind == TokenKind::String)
            text = ResourceId(strings("the icon's name"));
        else if (at.kind == TokenKind::Identifier && !m_eval.macro_value(at))
            text = ResourceId(m_in.next().text);
        else
            text = ResourceId(number16("icon number", 1, 65535));
        comma("the icon's name");
    } else if (kind->form == Form::Text || kind->form == Form::Generic) {
        // CONTROL may give an icon number where other controls have their text.
        if (kind->form == Form::Generic && m_in.peek().kind != TokenKind::String)
            text = ResourceId(number16("icon number", 1, 65535));
        else
            text = ResourceId(strings("the control's text"));
        comma("the control's text");
    } else {
        // These statements have no text field, but the record does, so an empty text fills it.
        text = ResourceId(std::string());
    }

    // Negative ids wrap into 16 bits: -1 is stored as 0xFFFF.
    uint16_t id = number16("control id", -32768, 65535);
    comma("the control id");

    std::optional<ResourceId> class_id = ResourceId(kind->class_code);
    uint32_t style = kChildStyle | kind->style;
    if (kind->form == Form::Generic) {
        const Token& at = m_in.peek();
        if (at.kind == TokenKind::String) {
            std::string name = strings("the control's class");
            if (name.empty())
                fail(at, "the control's class may not be empty");
            // A predefined class is stored as its code and another by name, so "button" in quotes
            // and a bare BUTTON give the same record.
            auto code = predefined_class(name);
            class_id = code ? ResourceId(*code) : ResourceId(name);
        } else if (at.kind == TokenKind::Identifier && predefined_class(at.text)) {
            class_id = ResourceId(*predefined_class(m_in.next().text));
        } else {
            fail(at, "expected the control's class (\"name\", BUTTON, EDIT, STATIC, LISTBOX, "
                     "SCROLLBAR or COMBOBOX) but found " +
                         at.describe());
        }
        comma("the control's class");
        // The child bits are the base, so NOT WS_VISIBLE here makes a control that starts hidden.
        style = static_cast<uint32_t>(expression(style));
        comma("the style");
    }

    int16_t x = coordinate("x");
    comma("x");
    int16_t y = coordinate("y");
    int16_t cx = 0;
    int16_t cy = 0;
    // Only ICON may leave out its size, which then stays 0 by 0. For the other forms a missing
    // comma is a fault.
    if (kind->form != Form::Icon || m_in.peek().is_punct(',')) {
        comma("y");
        cx = coordinate("width");
        comma("width");
        cy = coordinate("height");
    }
    // The optional closing style works on the keyword's own: NOT WS_TABSTOP on a PUSHBUTTON
    // removes just that bit. CONTROL has already read its style.
    if (kind->form != Form::Generic && m_in.accept_punct(','))
        style = static_cast<uint32_t>(expression(style));

    // The record puts class before text, although the script gives the text first.
    out.u16(id);
    out.u32(style);
    out.i16(x);
    out.i16(y);
    out.i16(cx);
    out.i16(cy);
    out.ident(class_id);
    out.ident(text);
}

} // namespace rc::compiler
