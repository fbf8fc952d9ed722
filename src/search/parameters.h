// The search parameters' window (Search > Parameters), its values column, the words it shows,
// and the find-by-date choice that follows every date entry of the reel template.
#pragma once

#include <functional>

#include "model/search_parameters.h"
#include "state/state.h"

namespace zemra {

// The items of parameters_menu, in the order of the window's labels.
enum ParametersItem : int {
    parameters_path = 1,
    parameters_mask,
    parameters_string1,
    parameters_logic,
    parameters_string2,
    parameters_case,
    parameters_words,
    parameters_find,
    parameters_set_find,
    parameters_ask
};

// "IGNORE", "AND", "OR", "NOT".
const char* search_logic_word(model::SearchLogic l);
// The next value in the cycle IGNORE, AND, OR, NOT, IGNORE.
model::SearchLogic search_logic_next(model::SearchLogic l);
// "IGNORE", "MATCH", "BEFORE", "AFTER": also the word after the template's date.
const char* date_mode_word(model::DateMode d);

// How the window's Set Find item edits the reel template: the reel information window in
// template mode, which lives above this library and is handed in by the Search menu.
using TemplateEditor = std::function<void(Zemra&, model::ReelInfo&)>;

// F8 in the window: the printout of the parameters, handed in by the Search menu (the printed
// listings live above this library).
using ParametersPrinter = std::function<void(Zemra&)>;

// The Parameters window, run until it is left (ESC, F8 after printing, or a key that ends the
// menu); then the list, the status line and the menu-level prompt are drawn again.
void search_parameters_edit(Zemra& z, const TemplateEditor& template_edit, const ParametersPrinter& print = {});
// Redraws the window's values column.
void search_parameters_show(Zemra& z);
// The Find By Date box: A, B, M or I (either case) sets date_mode; ENTER and ESC keep it.
void find_by_date_choice(Zemra& z);

}  // namespace zemra
