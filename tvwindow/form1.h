/*
 * A form that hooks its own load and unload through base-class overrides.
 */
#pragma once
// The large TV window.

#include "platform/Forms.h"

class form1 final : public platform::Form {
public:
    explicit form1(platform::Forms& forms);
    void Form_Load() override;
    void Form_Unload() override;

    // Static, so the definition can be read before any form1 exists.
    static const platform::FormDefinition& stored();
};
