#pragma once
// The start-up window: checks for a new version as it loads, then offers the two layouts
// and the forum link.

#include "platform/Forms.h"

class Form3 final : public platform::Form {
public:
    explicit Form3(platform::Forms& forms);
    void Form_Load() override;

    // The stored definition.
    static const platform::FormDefinition& stored();
};
