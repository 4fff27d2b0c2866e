#pragma once
// Who made the program and how to reach them: the one place that the main
// window's footer, both result sheets and the about window read. The author is
// fictitious and the addresses lie under the reserved domain example.org.
// Texts are UTF-8; the PDF sheet converts them to the ANSI code page.

#include <array>

namespace kestravo::widgets::credits {

// Main window footer, printed sheet and PDF sheet.
inline constexpr char kCreditLine[] = "Conception et r\xC3\xA9" "alisation : Dr Claude Exemple, cardiologue";
inline constexpr char kVersionLine[] = "KESTRAVO version 3.2 - \xC2\xA9 Claude Exemple - tous droits r\xC3\xA9serv\xC3\xA9s";

// About window.
inline constexpr char kAboutFirstLine[] = "Conception et r\xC3\xA9" "alisation";
inline constexpr char kAuthorTitleAndName[] = "Dr Claude Exemple";
inline constexpr char kAuthorProfession[] = "M\xC3\xA9" "decin cardiologue";
inline constexpr std::array<const char*, 9> kCredentials = {
    "Ancien interne des h\xC3\xB4pitaux de Villexemple",
    "Ancien chef de clinique \xC3\xA0 la facult\xC3\xA9 de Villexemple",
    "Dipl\xC3\xB4m\xC3\xA9 de rythmologie et de stimulation cardiaque",
    "Dipl\xC3\xB4m\xC3\xA9 d'\xC3\xA9" "chocardiographie",
    "Attestation d'\xC3\xA9tudes en pathologie vasculaire",
    "Membre de la Soci\xC3\xA9t\xC3\xA9 exemplaire de cardiologie",
    "Consultant au centre hospitalier de Villexemple",
    "Auteur de travaux sur la fibrillation auriculaire",
    "Personnage fictif : toute ressemblance serait fortuite",
};

// Links: the text shown and the target handed to the desktop.
inline constexpr char kWebText[] = "www.example.org/kestravo";
inline constexpr char kWebUrl[] = "https://www.example.org/kestravo";
inline constexpr char kMailAddress[] = "c.exemple@example.org";

}  // namespace kestravo::widgets::credits
