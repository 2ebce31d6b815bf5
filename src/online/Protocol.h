#pragma once

#include <QtGlobal>
#include <array>

namespace kestrova {

// The online service protocol, written down once: the client and kestrova-server both read these
// paths, markers and codec constants, so the two ends cannot drift apart.
namespace Protocol {

// The client version the login sends as "ver="; older clients are told to upgrade.
inline constexpr char kClientVersion[] = "v2.7.7";

namespace Path {
inline constexpr char Login[] = "/_login274.asp";
inline constexpr char CheckLogin[] = "/_checklogin270.asp";
inline constexpr char Register[] = "/_register270.asp";
inline constexpr char VerifyAndSave[] = "/_verifyandsave270.asp";
inline constexpr char ForgotPassword[] = "/_forgotpassword270.asp";
inline constexpr char ResendActivation[] = "/_resendactivation270.asp";
inline constexpr char SearchMovie[] = "/_searchmovie275.asp";
inline constexpr char SearchMovieRetry[] = "/_searchmovie27.asp";
inline constexpr char SearchName[] = "/_searchname274.asp";
inline constexpr char GetMovie[] = "/_ok_getmovie.asp";
inline constexpr char CheckVersion[] = "/_checkversion.asp";
inline constexpr char CheckThumb[] = "/_checkthumb270.asp";
inline constexpr char GetImage[] = "/_getimage270.asp";
inline constexpr char AvailableThumbs[] = "/_getavailablethumbs275.asp";
inline constexpr char ThumbForMovie[] = "/_getthumbformovid275.asp";
inline constexpr char AddImage[] = "/_addimage275.asp";
inline constexpr char ImageIdForMovie[] = "/_getimageidformovie274.asp";
inline constexpr char AddImageMini[] = "/_addimagemini274.asp";
inline constexpr char CheckSupporter[] = "/_checksupporter274.asp";
inline constexpr char UploadFile[] = "/_uploadfile274.asp";
inline constexpr char CheckBackup[] = "/_checkksb274.asp";
inline constexpr char GetFile[] = "/_getfile274.asp";
inline constexpr char SaveCollection[] = "/_savecollection276.asp";
inline constexpr char DeleteCollection[] = "/_deletecollection270.asp";
inline constexpr char UserPage[] = "/user/";
inline constexpr char MoviePage[] = "/movie.asp";
inline constexpr char NamePage[] = "/name.asp";
inline constexpr char SupporterPage[] = "/supporter.asp";
inline constexpr char StatsPage[] = "/stats.asp";
inline constexpr char GetMovieForEdit[] = "/_getmovie273.asp";
inline constexpr char GetOnlineId[] = "/_getzemabid270.asp";
inline constexpr char GetAka[] = "/_getaka272.asp";
inline constexpr char SaveMovieData[] = "/_savemoviedata270.asp";
inline constexpr char SaveAka[] = "/_saveaka272.asp";
inline constexpr char DeleteAka[] = "/_deleteaka272.asp";
} // namespace Path

namespace Marker {
inline constexpr char UpgradeNeeded[] = "##upgradeneeded##";
inline constexpr char IncorrectLogin[] = "##incorrectlogin##";
inline constexpr char NoConnection[] = "##noconnection##";
inline constexpr char UpcNotFound[] = "##upcnotfound##";
inline constexpr char TitleNotFound[] = "##titlenotfound##";
inline constexpr char TitleDiscarded[] = "##titlediscarded##";
} // namespace Marker

// Field framing of request data and stored records. A value holding one of these would change how
// the other end cuts the text, so the client refuses such values before sending.
inline constexpr char kFieldEnd[] = "[#qel#]";
// An "&" of a title travels as this text, in queries and in the movie-data body alike.
inline constexpr char kAmpersand[] = "{AND}";
inline constexpr std::array<const char*, 4> kFramingTokens{"[#qel#]", "{@qel@}", "/#qel#/", "##"};

struct KeyPair {
    quint8 k1, k2;
};
struct Offsets {
    int a; // added to the codes at even positions
    int b; // added to the codes at odd positions
};

// Body of the registration POST.
inline constexpr KeyPair kRegisterKeys{0x5A, 0x3C};
// Body of the collection-list upload and of its deletion.
inline constexpr KeyPair kCollectionKeys{0x33, 0x71};
inline constexpr KeyPair kDeleteCollectionKeys{0x6B, 0x27};
// Bodies of the movie-data upload, of an alternative title's save and of its deletion.
inline constexpr KeyPair kSaveMovieKeys{0x4D, 0x19};
inline constexpr KeyPair kSaveAkaKeys{0x27, 0x5E};
inline constexpr KeyPair kDeleteAkaKeys{0x71, 0x0D};
// "data=" of check-login and of verify-and-save.
inline constexpr Offsets kCheckLoginOffsets{3, 5};
inline constexpr Offsets kVerifyOffsets{4, 2};

// The user code: v = c2*id^2 + c1*id + c0, a sign letter, then two letters per decimal digit pair.
struct UserIdCode {
    qint64 c2, c1, c0;
    char positive, notPositive;
    char firstBase, secondBase;
};
inline constexpr UserIdCode kUserId{3, 17, -1009, 'X', 'W', 'H', 'c'};

// The shared guest account of anonymous logins; the client reads it from its settings with these
// values as defaults, a new server creates it on first start.
inline constexpr char kGuestLogin[] = "Njhgstpt059";
inline constexpr char kGuestPassword[] = "driftwood";

// Thumbnails: the largest file, its largest size, and the places a movie has.
inline constexpr int kThumbMaxBytes = 25000;
inline constexpr int kThumbMaxWidth = 170;
inline constexpr int kThumbMaxHeight = 240;
inline constexpr int kThumbsPerMovie = 12;

// Online backups travel in parts of this size; the largest backup a server keeps.
inline constexpr int kBackupPartBytes = 50000;
inline constexpr qint64 kBackupMaxBytes = 100 * 1024 * 1024;

// The published collection list: its data between these markers, items joined by "," (ids only)
// or by "[#,#]" (with titles); the most items a list keeps.
inline constexpr char kListStart[] = "{[#start#]";
inline constexpr char kListEnd[] = "[#end#]}";
inline constexpr char kTitledItemSeparator[] = "[#,#]";
inline constexpr int kListMaxItems = 100000;

// The countries of alternative titles (UTF-8): a country's id is its place in this list from 1; 0 is
// none. The order is the one the ids were given in, not strictly alphabetical.
inline constexpr std::array<const char*, 245> kCountries{
    "Abkhazia",
    "Afghanistan",
    "Akrotiri and Dhekelia",
    "Aaland",
    "Albania",
    "Algeria",
    "American Samoa",
    "Andorra",
    "Angola",
    "Anguilla",
    "Antigua and Barbuda",
    "Argentina",
    "Armenia",
    "Aruba",
    "Ascension Island",
    "Australia",
    "Austria",
    "Azerbaijan",
    "Bahamas, The",
    "Bahrain",
    "Bangladesh",
    "Barbados",
    "Belarus",
    "Belgium",
    "Belize",
    "Benin",
    "Bermuda",
    "Bhutan",
    "Bolivia",
    "Bosnia and Herzegovina",
    "Botswana",
    "Brazil",
    "Brunei",
    "Bulgaria",
    "Burkina Faso",
    "Burundi",
    "Cambodia",
    "Cameroon",
    "Canada",
    "Cape Verde",
    "Cayman Islands",
    "Central African Republic",
    "Chad",
    "Chile",
    "China, People's Republic of",
    "China, Republic of (Taiwan)",
    "Christmas Island",
    "Cocos (Keeling) Islands",
    "Colombia",
    "Comoros",
    "Congo, Democratic Republic of (formerly Zaire)",
    "Congo, Republic of (Congo-Brazzaville)",
    "Cook Islands",
    "Costa Rica",
    "Côte d'Ivoire",
    "Croatia",
    "Cuba",
    "Cyprus",
    "Czech Republic",
    "Denmark",
    "Djibouti",
    "Dominica",
    "Dominican Republic",
    "Ecuador",
    "Egypt",
    "El Salvador",
    "Equatorial Guinea",
    "Eritrea",
    "Estonia",
    "Ethiopia",
    "Falkland Islands",
    "Faroe Islands",
    "Fiji",
    "Finland",
    "France",
    "French Polynesia",
    "Gabon",
    "Gambia, The",
    "Georgia",
    "Germany",
    "Ghana",
    "Gibraltar",
    "Greece",
    "Greenland",
    "Grenada",
    "Guam",
    "Guatemala",
    "Guernsey",
    "Guinea",
    "Guinea-Bissau",
    "Guyana",
    "Haiti",
    "Honduras",
    "Hong Kong",
    "Hungary",
    "Iceland",
    "India",
    "Indonesia",
    "Iran",
    "Iraq",
    "Ireland",
    "Isle of Man",
    "Israel",
    "Italy",
    "Jamaica",
    "Japan",
    "Jersey",
    "Jordan",
    "Kazakhstan",
    "Kenya",
    "Kiribati",
    "Korea, Democratic People's Republic of (North Korea)",
    "Korea, Republic of (South Korea)",
    "Kosovo",
    "Kuwait",
    "Kyrgyzstan",
    "Laos",
    "Latvia",
    "Lebanon",
    "Lesotho",
    "Liberia",
    "Libya",
    "Liechtenstein",
    "Lithuania",
    "Luxembourg",
    "Macau",
    "Macedonia",
    "Madagascar",
    "Malawi",
    "Malaysia",
    "Maldives",
    "Mali",
    "Malta",
    "Marshall Islands",
    "Mauritania",
    "Mauritius",
    "Mayotte",
    "Mexico",
    "Micronesia",
    "Moldova",
    "Monaco",
    "Mongolia",
    "Montenegro",
    "Montserrat",
    "Morocco",
    "Mozambique",
    "Myanmar",
    "Nagorno-Karabakh",
    "Namibia",
    "Nauru",
    "Nepal",
    "Netherlands",
    "Netherlands Antilles",
    "New Caledonia",
    "New Zealand",
    "Nicaragua",
    "Niger",
    "Nigeria",
    "Niue",
    "Norfolk Island",
    "Northern Cyprus",
    "Northern Mariana Islands",
    "Norway",
    "Oman",
    "Pakistan",
    "Palau",
    "Palestine",
    "Panama",
    "Papua New Guinea",
    "Paraguay",
    "Peru",
    "Philippines",
    "Pitcairn Islands",
    "Poland",
    "Portugal",
    "Pridnestrovie (Transnistria)",
    "Puerto Rico",
    "Qatar",
    "Romania",
    "Russia",
    "Rwanda",
    "Saint Helena",
    "Saint Kitts And Nevis",
    "Saint Lucia",
    "Saint Pierre And Miquelon",
    "Saint Vincent and the Grenadines",
    "Samoa",
    "San Marino",
    "São Tomé And Príncipe",
    "Saudi Arabia",
    "Scotland",
    "Senegal",
    "Serbia",
    "Seychelles",
    "Sierra Leone",
    "Singapore",
    "Slovakia",
    "Slovenia",
    "Solomon Islands",
    "Somalia",
    "Somaliland",
    "South Africa",
    "South Ossetia",
    "Spain",
    "Sri Lanka",
    "Sudan",
    "Suriname",
    "Svalbard",
    "Swaziland",
    "Sweden",
    "Switzerland",
    "Syria",
    "Tajikistan",
    "Tanzania",
    "Thailand",
    "Timor-Leste (East Timor)",
    "Togo",
    "Tokelau",
    "Tonga",
    "Trinidad and Tobago",
    "Tristan da Cunha",
    "Tunisia",
    "Turkey",
    "Turkmenistan",
    "Turks and Caicos Islands",
    "Tuvalu",
    "Uganda",
    "Ukraine",
    "United Arab Emirates",
    "United Kingdom",
    "USA",
    "Uruguay",
    "Uzbekistan",
    "Vanuatu",
    "Vatican City",
    "Venezuela",
    "Vietnam",
    "Virgin Islands, British",
    "Virgin Islands, United States",
    "Wales",
    "Wallis and Futuna",
    "Western Sahara",
    "Yemen",
    "Zambia",
    "Zimbabwe"};

// Search answers list at most this many movies.
inline constexpr int kSearchLimit = 25;

} // namespace Protocol

} // namespace kestrova
