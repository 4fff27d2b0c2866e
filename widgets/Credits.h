#pragma once
// Who made the program and how to reach them: the one place that the main
// window's footer, both result sheets and the about window read. The author is
// fictitious and the addresses lie under the reserved domain example.org.
// Texts are UTF-8; the PDF sheet converts them to the ANSI code page.

#include <array>

namespace kestravo::widgets::credits {

// Main window footer, printed sheet and PDF sheet.
inline constexpr char kCreditLine[] = "Conception et réalisation : Dr Claude Exemple, cardiologue";
inline constexpr char kVersionLine[] = "KESTRAVO version 3.2 - © Claude Exemple - tous droits réservés";

// About window.
inline constexpr char kAboutFirstLine[] = "Conception et réalisation";
inline constexpr char kAuthorTitleAndName[] = "Dr Claude Exemple";
inline constexpr char kAuthorProfession[] = "Médecin cardiologue";
inline constexpr std::array<const char*, 9> kCredentials = {
    "Ancien interne des hôpitaux de Villexemple",
    "Ancien chef de clinique à la faculté de Villexemple",
    "Diplômé de rythmologie et de stimulation cardiaque",
    "Diplômé d'échocardiographie",
    "Attestation d'études en pathologie vasculaire",
    "Membre de la Société exemplaire de cardiologie",
    "Consultant au centre hospitalier de Villexemple",
    "Auteur de travaux sur la fibrillation auriculaire",
    "Personnage fictif : toute ressemblance serait fortuite",
};

// Links: the text shown and the target handed to the desktop.
inline constexpr char kWebText[] = "www.example.org/kestravo";
inline constexpr char kWebUrl[] = "https://www.example.org/kestravo";
inline constexpr char kMailAddress[] = "c.exemple@example.org";

}  // namespace kestravo::widgets::credits
