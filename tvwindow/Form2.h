/*
 * Declares the small layout's window, built from the definition that stored() returns.
 */
#pragma once
// The small TV window.

#include "platform/Forms.h"

class Form2 final : public platform::Form {
public:
    explicit Form2(platform::Forms& forms);
    void Form_Load() override;

    static const platform::FormDefinition& stored();
};
