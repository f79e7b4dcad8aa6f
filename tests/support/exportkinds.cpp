/*
 * Builds sample address-book exports in the shapes that mail clients and spreadsheets write, and
 * the entry each sample contact should become once it is read back. The column tables give each
 * shape's order, and kEnglishOf maps localized header names to English ones so the same contacts
 * can fill them. MakeExport writes the header, then one line per contact, encoding and quoting
 * each value as its ExportShape says. EntryOf works out from the same shape the expected display
 * name, address and named fields. ExportKinds pairs each shape with a description, and
 * SampleContacts gives contacts whose values hold separators, quotes, line breaks and non-ASCII
 * bytes.
 */
#include "tests/support/exportkinds.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "tests/support/usertexts.h"

namespace {

// 76 columns, with one E-mail Type column per address. Directory Server is at index 55, which the
// column functions erase when asked to leave it out.
const char* const kOutlook98[] = {
    "Title", "First Name", "Middle Name", "Last Name", "Suffix", "Company", "Department",
    "Job Title", "Business Street", "Business Street 2", "Business Street 3", "Business City",
    "Business State", "Business Postal Code", "Business Country", "Home Street", "Home Street 2",
    "Home Street 3", "Home City", "Home State", "Home Postal Code", "Home Country", "Other Street",
    "Other Street 2", "Other Street 3", "Other City", "Other State", "Other Postal Code",
    "Other Country", "Assistant's Phone", "Business Fax", "Business Phone", "Business Phone 2",
    "Callback", "Car Phone", "Company Main Phone", "Home Fax", "Home Phone", "Home Phone 2", "ISDN",
    "Mobile Phone", "Other Fax", "Other Phone", "Pager", "Primary Phone", "Radio Phone",
    "TTY/TDD Phone", "Telex", "Account", "Anniversary", "Assistant's Name", "Billing Information",
    "Birthday", "Categories", "Children", "Directory Server", "E-mail Address", "E-mail Type",
    "E-mail Display Name", "E-mail 2 Address", "E-mail 2 Type", "E-mail 2 Display Name",
    "E-mail 3 Address", "E-mail 3 Type", "E-mail 3 Display Name", "Gender", "Government ID Number",
    "Hobby", "Initials", "Internet Free Busy", "Keywords", "Language", "Location",
    "Office Location", "Organizational ID Number", "Profession"};

// Outlook 2000's own export: Outlook 98's columns as Outlook writes them,
// 87, with no address type columns.
const char* const kOutlook2000[] = {
    "Title", "First Name", "Middle Name", "Last Name", "Suffix", "Company", "Department",
    "Job Title", "Business Street", "Business Street 2", "Business Street 3", "Business City",
    "Business State", "Business Postal Code", "Business Country", "Home Street", "Home Street 2",
    "Home Street 3", "Home City", "Home State", "Home Postal Code", "Home Country", "Other Street",
    "Other Street 2", "Other Street 3", "Other City", "Other State", "Other Postal Code",
    "Other Country", "Assistant's Phone", "Business Fax", "Business Phone", "Business Phone 2",
    "Callback", "Car Phone", "Company Main Phone", "Home Fax", "Home Phone", "Home Phone 2", "ISDN",
    "Mobile Phone", "Other Fax", "Other Phone", "Pager", "Primary Phone", "Radio Phone",
    "TTY/TDD Phone", "Telex", "Account", "Anniversary", "Assistant's Name", "Billing Information",
    "Birthday", "Categories", "Children", "Directory Server", "E-mail Address",
    "E-mail Display Name", "E-mail 2 Address", "E-mail 2 Display Name", "E-mail 3 Address",
    "E-mail 3 Display Name", "Gender", "Government ID Number", "Hobby", "Initials",
    "Internet Free Busy", "Keywords", "Language", "Location", "Manager's Name", "Mileage", "Notes",
    "Office Location", "Organizational ID Number", "PO Box", "Priority", "Private", "Profession",
    "Referred By", "Sensitivity", "Spouse", "User 1", "User 2", "User 3", "User 4", "Web Page"};

// Outlook 2007 on; Outlook 2000 to 2003 write "Country" for "Country/Region".
const char* const kLaterOutlook[] = {
    "Title", "First Name", "Middle Name", "Last Name", "Suffix", "Company", "Department",
    "Job Title", "Business Street", "Business Street 2", "Business Street 3", "Business City",
    "Business State", "Business Postal Code", "Business Country/Region", "Home Street",
    "Home Street 2", "Home Street 3", "Home City", "Home State", "Home Postal Code",
    "Home Country/Region", "Other Street", "Other Street 2", "Other Street 3", "Other City",
    "Other State", "Other Postal Code", "Other Country/Region", "Assistant's Phone",
    "Business Fax", "Business Phone", "Business Phone 2", "Callback", "Car Phone",
    "Company Main Phone", "Home Fax", "Home Phone", "Home Phone 2", "ISDN", "Mobile Phone",
    "Other Fax", "Other Phone", "Pager", "Primary Phone", "Radio Phone", "TTY/TDD Phone", "Telex",
    "Account", "Anniversary", "Assistant's Name", "Billing Information", "Birthday",
    "Business Address PO Box", "Categories", "Children", "Directory Server", "E-mail Address",
    "E-mail Type", "E-mail Display Name", "E-mail 2 Address", "E-mail 2 Type",
    "E-mail 2 Display Name", "E-mail 3 Address", "E-mail 3 Type", "E-mail 3 Display Name",
    "Gender", "Government ID Number", "Hobby", "Home Address PO Box", "Initials",
    "Internet Free Busy", "Keywords", "Language", "Location", "Manager's Name", "Mileage", "Notes",
    "Office Location", "Organizational ID Number", "Other Address PO Box", "Priority", "Private",
    "Profession", "Referred By", "Sensitivity", "Spouse", "User 1", "User 2", "User 3", "User 4",
    "Web Page"};

// The headers of later Outlooks in German, Russian and Chinese, as real
// exports write them (here in UTF-8). After the first 48 columns each sorts
// its columns by their names in its own language.
const char* const kGermanLaterOutlook[] = {
    "Anrede", "Vorname", "Weitere Vornamen", "Nachname", "Suffix", "Firma", "Abteilung", "Position",
    "Straße geschäftlich", "Straße geschäftlich 2", "Straße geschäftlich 3", "Ort geschäftlich",
    "Region geschäftlich", "Postleitzahl geschäftlich", "Land/Region geschäftlich", "Straße privat",
    "Straße privat 2", "Straße privat 3", "Ort privat", "Bundesland/Kanton privat",
    "Postleitzahl privat", "Land/Region privat", "Weitere Straße", "Weitere Straße 2",
    "Weitere Straße 3", "Weiterer Ort", "Weiteres/r Bundesland/Kanton", "Weitere Postleitzahl",
    "Weiteres/e Land/Region", "Telefon Assistent", "Fax geschäftlich", "Telefon geschäftlich",
    "Telefon geschäftlich 2", "Rückmeldung", "Autotelefon", "Telefon Firma", "Fax privat",
    "Telefon (privat)", "Telefon (privat 2)", "ISDN", "Mobiltelefon", "Weiteres Fax",
    "Weiteres Telefon", "Pager", "Haupttelefon", "Mobiltelefon 2", "Telefon für Hörbehinderte",
    "Telex", "Abrechnungsinformation", "Assistent(in)", "Benutzer 1", "Benutzer 2", "Benutzer 3",
    "Benutzer 4", "Beruf", "Büro", "E-Mail-Adresse", "E-Mail-Typ", "E-Mail: Angezeigter Name",
    "E-Mail 2: Adresse", "E-Mail 2: Typ", "E-Mail 2: Angezeigter Name", "E-Mail 3: Adresse",
    "E-Mail 3: Typ", "E-Mail 3: Angezeigter Name", "Empfohlen von", "Geburtstag", "Geschlecht",
    "Hobby", "Initialen", "Internet Frei/Gebucht", "Jahrestag", "Kategorien", "Kinder", "Konto",
    "Name des/r Vorgesetzten", "Notizen", "Organisationsnr.", "Ort", "Partner",
    "Postfach geschäftlich", "Postfach privat", "Priorität", "Privat", "Reisekilometer",
    "Sozialversicherungsnr.", "Sprache", "Stichwörter", "Vertraulichkeit", "Verzeichnisserver",
    "Webseite", "Weiteres Postfach",
};

// Header names are looked up in kEnglishOf byte for byte, spaces included, so a name written any
// other way maps to no column.
const char* const kRussianLaterOutlook[] = {
    "Обращение", "Имя", "Отчество", "Фамилия", "Суффикс", "Организация", "Отдел", "Должность",
    "Улица (раб. адрес)", "Улица 2 (раб. адрес)", "Улица 3 (раб. адрес)", "Город (раб. адрес)",
    "Область (раб. адрес)", "Индекс (раб. адрес)", "Страна или регион (раб. адрес)",
    "Улица (дом. адрес)", "Улица 2 (дом. адрес)", "Улица 3 (дом. адрес)", "Город (дом. адрес)",
    "Область (дом. адрес)", "Почтовый код (дом.)", "Страна или регион (дом. адрес)",
    "Улица (другой адрес)", "Улица  2 (другой адрес)", "Улица  3 (другой адрес)",
    "Город  (другой адрес)", "Область  (другой адрес)", "Индекс  (другой адрес)",
    "Страна или регион  (другой адрес)", "Телефон помощника", "Рабочий факс", "Рабочий телефон",
    "Телефон раб. 2", "Обратный вызов", "Телефон в машине", "Основной телефон организации",
    "Домашний факс", "Домашний телефон", "Телефон дом. 2", "ISDN", "Телефон переносной",
    "Другой факс", "Другой телефон", "Пейджер", "Основной телефон", "Радиотелефон",
    "Телетайп/телефон с титрами", "Телекс", "Важность", "Веб-страница", "Годовщина",
    "День рождения", "Дети", "Заметки", "Имя помощника", "Инициалы", "Категории", "Ключевые слова",
    "Код организации", "Личный код", "Отложено", "Пол", "Пользователь 1", "Пользователь 2",
    "Пользователь 3", "Пользователь 4", "Пометка", "Почтовый ящик (дом. адрес)",
    "Почтовый ящик (другой адрес)", "Почтовый ящик (раб. адрес)", "Профессия", "Расположение",
    "Расположение комнаты", "Расстояние", "Руководитель", "Сведения о доступности в Интернете",
    "Сервер каталогов", "Супруг(а)", "Счет", "Счета", "Хобби", "Частное", "Адрес эл. почты",
    "Тип эл. почты", "Краткое имя эл. почты", "Адрес 2 эл. почты", "Тип 2 эл. почты",
    "Краткое 2 имя эл. почты", "Адрес 3 эл. почты", "Тип 3 эл. почты", "Краткое 3 имя эл. почты",
    "Язык",
};

const char* const kChineseLaterOutlook[] = {
    "英文称谓", "名", "中间名", "姓", "称谓", "单位", "部门", "职务", "商务地址 街道", "商务地址 街道 2", "商务地址 街道 3",
    "商务地址 市/县", "商务地址 省/市/自治区", "商务地址 邮政编码", "商务地址 国家/地区", "住宅地址 街道", "住宅地址 街道 2", "住宅地址 街道 3",
    "住宅地址 市/县", "住宅地址 省/市/自治区", "住宅地址 邮政编码", "住宅地址 国家/地区", "其他地址 街道", "其他地址 街道 2", "其他地址 街道 3",
    "其他地址 市/县", "其他地址 省/市/自治区", "其他地址 邮政编码", "其他地址 国家/地区", "助理的电话", "商务传真", "商务电话", "商务电话 2", "回电话",
    "车载电话", "单位主要电话", "住宅传真", "住宅电话", "住宅电话 2", "ISDN", "移动电话", "其他传真", "其他电话", "寻呼机", "主要电话",
    "无绳电话", "TTY/TDD 电话", "电报", "Internet 忙闲", "办公地点", "地点", "电子邮件地址", "电子邮件类型", "电子邮件显示名称",
    "电子邮件 2 地址", "电子邮件 2 类型", "电子邮件 2 显示名", "电子邮件 3 地址", "电子邮件 3 类型", "电子邮件 3 显示名", "附注", "工作证号码",
    "关键词", "记帐信息", "纪念日", "经理姓名", "类别", "里程", "敏感度", "目录服务器", "配偶", "其他地址 - 邮箱", "商务地址 - 邮箱",
    "身份证编号", "生日", "私有", "缩写", "网页", "性别", "业余爱好", "引用者", "用户 1", "用户 2", "用户 3", "用户 4", "优先级",
    "语言", "帐户", "职业", "助理的姓名", "住宅地址 - 邮箱", "子女",
};

// The English names of the columns the program reads, and of the address
// type, in those headers.
const std::map<std::string, std::string> kEnglishOf = {
    {"Ort geschäftlich", "Business City"}, {"Land/Region geschäftlich", "Business Country/Region"},
    {"Fax geschäftlich", "Business Fax"}, {"Telefon geschäftlich", "Business Phone"},
    {"Postleitzahl geschäftlich", "Business Postal Code"},
    {"Region geschäftlich", "Business State"}, {"Straße geschäftlich", "Business Street"},
    {"Firma", "Company"}, {"Abteilung", "Department"}, {"E-Mail-Adresse", "E-mail Address"},
    {"E-Mail-Typ", "E-mail Type"}, {"E-Mail: Angezeigter Name", "E-mail Display Name"},
    {"E-Mail 2: Adresse", "E-mail 2 Address"}, {"E-Mail 2: Typ", "E-mail 2 Type"},
    {"E-Mail 3: Adresse", "E-mail 3 Address"}, {"E-Mail 3: Typ", "E-mail 3 Type"},
    {"Vorname", "First Name"}, {"Telefon (privat)", "Home Phone"},
    {"Position", "Job Title"}, {"Nachname", "Last Name"}, {"Weitere Vornamen", "Middle Name"},
    {"Mobiltelefon", "Mobile Phone"}, {"Büro", "Office Location"},
    {"Organisationsnr.", "Organizational ID Number"}, {"Suffix", "Suffix"}, {"Anrede", "Title"},
    {"Город (раб. адрес)", "Business City"},
    {"Страна или регион (раб. адрес)", "Business Country/Region"}, {"Рабочий факс", "Business Fax"},
    {"Рабочий телефон", "Business Phone"}, {"Индекс (раб. адрес)", "Business Postal Code"},
    {"Область (раб. адрес)", "Business State"}, {"Улица (раб. адрес)", "Business Street"},
    {"Организация", "Company"}, {"Отдел", "Department"}, {"Адрес эл. почты", "E-mail Address"},
    {"Тип эл. почты", "E-mail Type"}, {"Краткое имя эл. почты", "E-mail Display Name"},
    {"Адрес 2 эл. почты", "E-mail 2 Address"}, {"Тип 2 эл. почты", "E-mail 2 Type"},
    {"Адрес 3 эл. почты", "E-mail 3 Address"}, {"Тип 3 эл. почты", "E-mail 3 Type"}, {"Имя", "First Name"}, {"Домашний телефон", "Home Phone"},
    {"Должность", "Job Title"}, {"Фамилия", "Last Name"}, {"Отчество", "Middle Name"},
    {"Телефон переносной", "Mobile Phone"}, {"Расположение комнаты", "Office Location"},
    {"Код организации", "Organizational ID Number"}, {"Суффикс", "Suffix"}, {"Обращение", "Title"},
    {"商务地址 市/县", "Business City"}, {"商务地址 国家/地区", "Business Country/Region"},
    {"商务传真", "Business Fax"}, {"商务电话", "Business Phone"}, {"商务地址 邮政编码", "Business Postal Code"},
    {"商务地址 省/市/自治区", "Business State"}, {"商务地址 街道", "Business Street"}, {"单位", "Company"},
    {"部门", "Department"}, {"电子邮件地址", "E-mail Address"}, {"电子邮件类型", "E-mail Type"},
    {"电子邮件显示名称", "E-mail Display Name"}, {"电子邮件 2 地址", "E-mail 2 Address"},
    {"电子邮件 2 类型", "E-mail 2 Type"}, {"电子邮件 3 地址", "E-mail 3 Address"},
    {"电子邮件 3 类型", "E-mail 3 Type"},
    {"名", "First Name"}, {"住宅电话", "Home Phone"}, {"职务", "Job Title"}, {"姓", "Last Name"},
    {"中间名", "Middle Name"}, {"移动电话", "Mobile Phone"}, {"办公地点", "Office Location"},
    {"工作证号码", "Organizational ID Number"}, {"称谓", "Suffix"}, {"英文称谓", "Title"},
};

// The column each of the program's named fields is taken from, in the order
// of usertext::kFieldNames.
const char* const kFieldColumns[usertext::kFieldNameCount] = {
    "Job Title",       "First Name",      "Last Name",                "Company",
    "Department",      "Business Street", "Business City",            "Business State",
    "Business Postal Code",               "Business Country",         "Business Phone",
    "Business Phone",  "Business Fax",    "Mobile Phone",             "Organizational ID Number",
    "Home Phone",      "Office Location"};

// No column list contains this key, so MakeExport never writes it and only EntryOf reads it.
const char kDisplay[] = "(display)";  // the expected display name, in no column

std::string ValueOf(const Contact& contact, const std::string& column) {
  // The lookup goes through Outlook98Name, so a "Business Country/Region" column reads the
  // contact's "Business Country". A missing key or an empty column name gives "".
  auto it = contact.find(Outlook98Name(column));
  return it == contact.end() ? "" : it->second;
}

// Code page 1252's letters of the sample contacts, all of them Latin-1, to
// UTF-8 and back.
std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      // Two bytes for each byte from 0x80: 0xFC becomes 0xC0|3 = 0xC3, then 0x80|0x3C = 0xBC.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToLatin1(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Only lead bytes 0xC2 and 0xC3 with a following byte are folded, which covers code points up
    // to U+00FF. For example, ü's C3 BC gives (3<<6)|0x3C = 0xFC. Any other byte, or a lead at the
    // very end, is copied unchanged.
    if (b >= 0xC2 && b <= 0xC3 && i + 1 < text.size()) {
      out += static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      out += text[i];
    }
  }
  return out;
}

// A text of the contacts, or of the header, in the export's encoding.
std::string Encoded(const std::string& text, const ExportShape& shape, bool headerText) {
  // Header tables are written as UTF-8 while contact values are Latin-1 bytes, so each side
  // converts only when the export's encoding differs from its own.
  if (headerText) return shape.utf8 ? text : Utf8ToLatin1(text);
  return shape.utf8 ? Latin1ToUtf8(text) : text;
}

std::string Written(const std::string& value, const ExportShape& shape) {
  // kAll quotes every value. kAllButEmpty leaves empty values bare, so an empty field becomes
  // nothing between two separators.
  switch (shape.quotes) {
    case ExportShape::Quotes::kAll:
      return Quoted(value);
    case ExportShape::Quotes::kAllButEmpty:
      return value.empty() ? value : Quoted(value);
    case ExportShape::Quotes::kWhereNeeded:
      break;
  }
  // The export's own separator joins the set: "Buyer; East" is quoted with ';' as separator but
  // not with ','.
  const bool needed = value.find_first_of(std::string("\"\r\n") + shape.separator) !=
                      std::string::npos;
  return needed ? Quoted(value) : value;
}

// Separators go only between values; the caller adds the line end.
std::string Line(const std::vector<std::string>& values, const ExportShape& shape) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) line += shape.separator;
    line += Written(values[i], shape);
  }
  return line;
}

// The address column whose type `column` is, or an empty name.
std::string AddressOfType(const std::string& column) {
  // Only the three e-mail type columns have an address; any other name, including an empty one,
  // gives "".
  if (column == "E-mail Type") return "E-mail Address";
  if (column == "E-mail 2 Type") return "E-mail 2 Address";
  if (column == "E-mail 3 Type") return "E-mail 3 Address";
  return std::string();
}

std::vector<std::string> Names(const char* const* begin, const char* const* end) {
  return std::vector<std::string>(begin, end);
}

}  // namespace

// Outlook 98's name of a later Outlook's column: "Business Country" for
// "Business Country/Region".
std::string Outlook98Name(std::string column) {
  // Only a name longer than "/Region" that ends with it is cut, so "/Region" alone stays as it is.
  const std::string region = "/Region";
  if (column.size() > region.size() &&
      column.compare(column.size() - region.size(), region.size(), region) == 0)
    column.erase(column.size() - region.size());
  return column;
}

std::vector<std::string> Outlook98Columns(bool withDirectoryServer) {
  std::vector<std::string> columns = Names(std::begin(kOutlook98), std::end(kOutlook98));
  // In both Outlook 98 and Outlook 2000 tables, index 55 is Directory Server.
  if (!withDirectoryServer) columns.erase(columns.begin() + 55);
  return columns;
}

std::vector<std::string> Outlook2000Columns(bool withDirectoryServer) {
  std::vector<std::string> columns = Names(std::begin(kOutlook2000), std::end(kOutlook2000));
  if (!withDirectoryServer) columns.erase(columns.begin() + 55);
  return columns;
}

std::vector<std::string> LaterOutlookColumns(bool countryRegion) {
  std::vector<std::string> columns = Names(std::begin(kLaterOutlook), std::end(kLaterOutlook));
  // Gives the names Outlook 2000 to 2003 write, with "/Region" cut from the three country columns.
  if (!countryRegion)
    for (std::string& c : columns) c = Outlook98Name(c);
  return columns;
}

std::vector<std::string> GermanLaterOutlookColumns() {
  return Names(std::begin(kGermanLaterOutlook), std::end(kGermanLaterOutlook));
}

std::vector<std::string> RussianLaterOutlookColumns() {
  return Names(std::begin(kRussianLaterOutlook), std::end(kRussianLaterOutlook));
}

std::vector<std::string> ChineseLaterOutlookColumns() {
  return Names(std::begin(kChineseLaterOutlook), std::end(kChineseLaterOutlook));
}

std::vector<std::string> EnglishNamesOf(const std::vector<std::string>& header) {
  std::vector<std::string> columns;
  for (const std::string& name : header) {
    // A name missing from the map gives an empty column. MakeExport writes an empty value there,
    // and EntryOf never finds it.
    auto it = kEnglishOf.find(name);
    columns.push_back(it == kEnglishOf.end() ? std::string() : it->second);
  }
  return columns;
}

std::vector<std::string> NoTablesLaterOutlookColumns() {
  // The English order up to "Telex", then the rest in an order of their own,
  // the nine columns of the e-mail block together in Outlook's order.
  std::vector<std::string> columns = LaterOutlookColumns();
  // Reversing from index 48 on turns the e-mail block around too: it then starts at "E-mail 3
  // Display Name", and reversing those nine restores "E-mail Address" through "E-mail 3 Display
  // Name".
  std::reverse(columns.begin() + 48, columns.end());
  auto block = std::find(columns.begin(), columns.end(), "E-mail 3 Display Name");
  std::reverse(block, block + 9);
  return columns;
}

std::vector<std::string> NoTablesLaterOutlookHeader() {
  std::vector<std::string> header;
  for (std::size_t i = 0; i < kLaterOutlookColumnCount; ++i)
    header.push_back("F\xC3\xA4lt " + std::to_string(i + 1));
  return header;
}

std::string MakeExport(const ExportShape& shape, const std::vector<Contact>& contacts) {
  std::vector<std::string> header;
  // A shape with no header of its own uses its English column names as the header.
  for (const std::string& name : shape.header.empty() ? shape.columns : shape.header)
    header.push_back(Encoded(name, shape, true));
  std::string bytes = Line(header, shape) + shape.lineEnd;
  for (const Contact& contact : contacts) {
    std::vector<std::string> values;
    for (const std::string& column : shape.columns) {
      std::string value = Encoded(ValueOf(contact, column), shape, false);
      // With addressTypes set, an empty type column gets "SMTP" when its address column has a
      // value; the sample contacts carry no type, so each e-mail address brings one.
      if (value.empty() && shape.addressTypes && !ValueOf(contact, AddressOfType(column)).empty())
        value = "SMTP";
      values.push_back(value);
    }
    bytes += Line(values, shape) + shape.lineEnd;
  }
  return bytes;
}

// An export's shape, field by field.
ExportShape Shape(std::vector<std::string> columns, std::vector<std::string> header,
                  char separator, ExportShape::Quotes quotes, std::string lineEnd,
                  bool addressTypes, bool utf8 = false, std::vector<std::string> unfound = {}) {
  // utf8 defaults to false and unfound to empty, which most kinds leave as they are.
  ExportShape shape;
  shape.columns = std::move(columns);
  shape.header = std::move(header);
  shape.separator = separator;
  shape.quotes = quotes;
  shape.lineEnd = std::move(lineEnd);
  shape.addressTypes = addressTypes;
  shape.utf8 = utf8;
  shape.unfound = std::move(unfound);
  return shape;
}

std::vector<ExportKind> ExportKinds() {
  using Q = ExportShape::Quotes;
  std::vector<ExportKind> kinds;
  // Outlook 98 to 2000 quote every value and write no types, while later Outlooks leave empty
  // values bare and add address types.
  kinds.push_back({"Outlook 98", Shape(Outlook98Columns(), {}, ',', Q::kAll, "\r\n", false)});
  kinds.push_back({"Outlook 98 without the directory server column",
                   Shape(Outlook98Columns(false), {}, ',', Q::kAll, "\r\n", false)});
  kinds.push_back({"Outlook 2000's own 87 columns, without address types",
                   Shape(Outlook2000Columns(), {}, ',', Q::kAll, "\r\n", false)});
  kinds.push_back({"a later Outlook", Shape(LaterOutlookColumns(), {}, ',', Q::kAllButEmpty, "\r\n", true)});
  kinds.push_back({"Outlook 2000 to 2003",
                   Shape(LaterOutlookColumns(false), {}, ',', Q::kAllButEmpty, "\r\n", true)});
  const std::vector<std::string> german = GermanLaterOutlookColumns(),
                                 russian = RussianLaterOutlookColumns(),
                                 chinese = ChineseLaterOutlookColumns();
  kinds.push_back({"a later Outlook in German",
                   Shape(EnglishNamesOf(german), german, ',', Q::kAllButEmpty, "\r\n", true)});
  // The Russian and Chinese kinds are the only UTF-8 ones, so their headers are never passed to
  // Utf8ToLatin1.
  kinds.push_back({"a later Outlook in Russian, saved again as UTF-8",
                   Shape(EnglishNamesOf(russian), russian, ',', Q::kAllButEmpty, "\n", true, true)});
  kinds.push_back({"a later Outlook in Chinese, saved again as UTF-8",
                   Shape(EnglishNamesOf(chinese), chinese, ',', Q::kAllButEmpty, "\n", true, true)});
  // The expected entries leave these two columns out of this export, so their fields are expected
  // empty.
  kinds.push_back({"a later Outlook in a language no table has",
                   Shape(NoTablesLaterOutlookColumns(), NoTablesLaterOutlookHeader(), ',',
                    Q::kAllButEmpty, "\r\n", true, false,
                    {"Office Location", "Organizational ID Number"})});
  // Spreadsheet saves quote only where needed, which leaves most values bare.
  kinds.push_back({"Outlook 98 saved again by a spreadsheet",
                   Shape(Outlook98Columns(), {}, ',', Q::kWhereNeeded, "\r\n", false)});
  kinds.push_back({"the same saved with semicolons",
                   Shape(Outlook98Columns(), {}, ';', Q::kWhereNeeded, "\r\n", false)});
  kinds.push_back({"Outlook's tab-separated export",
                   Shape(Outlook98Columns(), {}, '\t', Q::kAll, "\r\n", false)});
  kinds.push_back({"a later Outlook's tab-separated export",
                   Shape(LaterOutlookColumns(), {}, '\t', Q::kAllButEmpty, "\r\n", true)});
  // Twelve columns in the wizard's own order, including "Business Country" without "/Region".
  kinds.push_back({"the export wizard's own columns",
                   Shape({"E-mail Address", "Last Name", "First Name", "Company", "Business Phone",
                     "Job Title", "Title", "Mobile Phone", "Office Location", "Middle Name",
                     "Business Country", "Suffix"},
                    {}, ',', Q::kAll, "\r\n", false)});
  kinds.push_back({"Outlook 98 with LF line ends",
                   Shape(Outlook98Columns(), {}, ',', Q::kAll, "\n", false)});
  kinds.push_back({"a spreadsheet's re-save with LF line ends",
                   Shape(Outlook98Columns(false), {}, ',', Q::kWhereNeeded, "\n", false)});
  return kinds;
}

// The first contact fills every column in kFieldColumns and some others that are not read. The
// second has a display with a leading space, and the third has a semicolon and a tab in its
// values.
std::vector<Contact> SampleContacts() {
  return {
      {{kDisplay, "Dr. Ann B. Lee Jr."},
       {"Title", "Dr."}, {"First Name", "Ann"}, {"Middle Name", "B."}, {"Last Name", "Lee"},
       {"Suffix", "Jr."}, {"Company", "The \"Best\" Co, Ltd"}, {"Department", "R\xE9seau"},
       {"Job Title", "Chef"}, {"Business Street", "1, Main Road\r\nSuite 4"},
       {"Business City", "Z\xFCrich"}, {"Business State", "ZH"},
       {"Business Postal Code", "8001"}, {"Business Country", "Switzerland"},
       {"Business Fax", "555-0101"}, {"Business Phone", "555-0102"}, {"Home Phone", "555-0103"},
       {"Mobile Phone", "555-0104"}, {"E-mail Address", "ann@example.com"},
       {"Office Location", "MS 12"}, {"Organizational ID Number", "E-7"},
       {"Home City", "Basel"}, {"Categories", "Friends"}, {"Notes", "met in Z\xFCrich"}},
      {{kDisplay, " Bob Smith"},
       {"First Name", "Bob"}, {"Last Name", "Smith"}, {"E-mail Address", "bob@example.com"},
       {"Business Phone", "555-0200"}, {"Office Location", "B2"}},
      {{kDisplay, "Ms. Cy Young"},
       {"Title", "Ms."}, {"First Name", "Cy"}, {"Last Name", "Young"},
       {"Job Title", "Buyer; East"}, {"Company", "Young\tand Sons"},
       {"Business Country", "Canada"}, {"Organizational ID Number", "42"},
       {"E-mail Address", "cy@example.com"}},
  };
}

// Builds the expected entry from what the export holds, so a column the shape lacks gives an empty
// field.
ExpectedEntry EntryOf(const Contact& contact, const ExportShape& shape) {
  Contact exported;  // what the export holds of the contact
  for (const std::string& column : shape.columns) {
    // Columns listed in unfound are skipped, as if the export did not hold them.
    if (std::count(shape.unfound.begin(), shape.unfound.end(), column)) continue;
    std::string value = Encoded(ValueOf(contact, column), shape, false);
    // Empty values are not kept, and the key is the Outlook 98 name so that kFieldColumns finds
    // it.
    if (!value.empty()) exported[Outlook98Name(column)] = value;
  }
  ExpectedEntry entry;
  // The display comes from the contact's key, not from the export, encoded as the export would
  // encode it.
  entry.display = Encoded(ValueOf(contact, kDisplay), shape, false);
  entry.email = ValueOf(exported, "E-mail Address");
  for (std::size_t i = 0; i < usertext::kFieldNameCount; ++i) {
    std::string value = ValueOf(exported, kFieldColumns[i]);
    // The copy pass drops the line breaks inside a value.
    std::string kept;
    // "1, Main Road\r\nSuite 4" is expected as "1, Main RoadSuite 4".
    for (char c : value)
      if (c != '\r' && c != '\n') kept += c;
    // One pair per name in kFieldNames order, empty when there is no value. The two Business Phone
    // fields both get that column's value.
    entry.fields.emplace_back(usertext::kFieldNames[i], kept);
  }
  return entry;
}

std::string Quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    // Each quote is doubled: The "Best" Co, Ltd becomes "The ""Best"" Co, Ltd".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}
