#pragma once

/// Adds the dump's "menu" field: what the front end's scenes show.
void addMenuDumpSection();
