// The forms in which the file layer writes whole files, for tests that check each:
// one save as the editor makes it, or a batch of derived files, with or without
// bringing them to the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class Form { save, batch, durable_batch };
inline constexpr Form FORMS[] = {Form::save, Form::batch, Form::durable_batch};
const char* form_name(Form f);

// Writes the files in order; the number written whole, with errno saying why the
// next was not.
std::size_t write_in_form(Form form, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files);
