// Every spelling of the names of the program's columns that Outlook writes
// in an export's header line, in English and in the languages of localized
// Outlooks, each with the slot its column fills. A name matches a header's
// value only whole, once spaces at both ends of both are trimmed: Chinese
// "称谓" (Suffix) is no part of "英文称谓" (Title).
//
// The texts are UTF-8; a header in an ANSI code page is turned into UTF-8
// before it is matched. Rows for a language come from real exports where
// one was seen, else from other importers' tables, which can be wrong; a
// wrong row rarely misleads, since only a whole name matches. To teach the
// program a language, add its rows.
//
// The e-mail block's names other than the address's come from the real
// exports of each language, French from another importer's table; where a
// header's names are not known, the block's places tell its columns
// (export/columns.h).
//
// The localized names of "Directory Server" are not here: only the English
// name tells that an Outlook 98 line holds that column.
#pragma once

#include "export/columns.h"

struct ColumnName {
  // French Outlook writes "Titre" for both Title, its first column, and Job
  // Title: where the name counts.
  enum class Where { kAnyColumn, kFirstColumn, kNotFirstColumn };

  int slot;
  const char* name;
  Where where = Where::kAnyColumn;
};

// Languages after each row: en English, de German, es Spanish, fi Finnish,
// fr French, it Italian, ja Japanese, nl Dutch, pl Polish, pt-BR Brazilian
// Portuguese, ru Russian, sk Slovak, zh-CN Simplified Chinese, zh-TW
// Traditional Chinese.
inline const ColumnName kColumnNames[] = {
    // Title
    {slots::kTitle, "Title"},  // en de es
    {slots::kTitle, "Anrede"},  // de
    {slots::kTitle, "Titre", ColumnName::Where::kFirstColumn},  // fr
    {slots::kTitle, "Titolo"},  // it
    {slots::kTitle, "肩書き"},  // ja
    {slots::kTitle, "Titel"},  // nl
    {slots::kTitle, "Tytuł"},  // pl
    {slots::kTitle, "Título"},  // pt-BR
    {slots::kTitle, "Обращение"},  // ru
    {slots::kTitle, "Titul"},  // sk
    {slots::kTitle, "英文称谓"},  // zh-CN
    {slots::kTitle, "頭銜"},  // zh-TW
    // First Name
    {slots::kFirstName, "First Name"},  // en
    {slots::kFirstName, "Vorname"},  // de
    {slots::kFirstName, "Nombre"},  // es
    {slots::kFirstName, "Etunimi"},  // fi
    {slots::kFirstName, "Prénom"},  // fr
    {slots::kFirstName, "Nome"},  // it
    {slots::kFirstName, "名"},  // ja zh-CN zh-TW
    {slots::kFirstName, "Voornaam"},  // nl
    {slots::kFirstName, "Imię"},  // pl
    {slots::kFirstName, "Primeiro nome"},  // pt-BR
    {slots::kFirstName, "Имя"},  // ru
    {slots::kFirstName, "Krstné meno"},  // sk
    {slots::kFirstName, "名字"},  // zh-TW
    // Middle Name
    {slots::kMiddleName, "Middle Name"},  // en
    {slots::kMiddleName, "Weitere Vornamen"},  // de
    {slots::kMiddleName, "Segundo nombre"},  // es
    {slots::kMiddleName, "Deuxième prénom"},  // fr
    {slots::kMiddleName, "Secondo Nome"},  // it
    {slots::kMiddleName, "Secondo nome"},  // it
    {slots::kMiddleName, "ミドル ネーム"},  // ja
    {slots::kMiddleName, "Middelste naam"},  // nl
    {slots::kMiddleName, "Drugie imię"},  // pl
    {slots::kMiddleName, "Nome do meio"},  // pt-BR
    {slots::kMiddleName, "Отчество"},  // ru
    {slots::kMiddleName, "Ďalšie meno"},  // sk
    {slots::kMiddleName, "中间名"},  // zh-CN
    {slots::kMiddleName, "中間名"},  // zh-TW
    // Last Name
    {slots::kLastName, "Last Name"},  // en
    {slots::kLastName, "Nachname"},  // de
    {slots::kLastName, "Apellidos"},  // es
    {slots::kLastName, "Sukunimi"},  // fi
    {slots::kLastName, "Nom"},  // fr
    {slots::kLastName, "Cognome"},  // it
    {slots::kLastName, "姓"},  // ja zh-CN zh-TW
    {slots::kLastName, "Achternaam"},  // nl
    {slots::kLastName, "Nazwisko"},  // pl
    {slots::kLastName, "Último nome"},  // pt-BR
    {slots::kLastName, "Фамилия"},  // ru
    {slots::kLastName, "Priezvisko"},  // sk
    {slots::kLastName, "姓氏"},  // zh-TW
    // Suffix
    {slots::kSuffix, "Suffix"},  // en de es
    {slots::kSuffix, "Suffixe"},  // fr
    {slots::kSuffix, "Suffisso"},  // it
    {slots::kSuffix, "Titolo straniero"},  // it
    {slots::kSuffix, "敬称"},  // ja
    {slots::kSuffix, "Achtervoegsel"},  // nl
    {slots::kSuffix, "Sufixo"},  // pt-BR
    {slots::kSuffix, "Суффикс"},  // ru
    {slots::kSuffix, "Prípona"},  // sk
    {slots::kSuffix, "称谓"},  // zh-CN
    {slots::kSuffix, "稱謂"},  // zh-TW
    // Company
    {slots::kCompany, "Company"},  // en
    {slots::kCompany, "Firma"},  // de pl
    {slots::kCompany, "Organización"},  // es
    {slots::kCompany, "Société"},  // fr
    {slots::kCompany, "Società"},  // it
    {slots::kCompany, "会社名"},  // ja
    {slots::kCompany, "Bedrijf"},  // nl
    {slots::kCompany, "Empresa"},  // pt-BR
    {slots::kCompany, "Организация"},  // ru
    {slots::kCompany, "Spoločnosť"},  // sk
    {slots::kCompany, "单位"},  // zh-CN
    {slots::kCompany, "公司"},  // zh-TW
    // Department
    {slots::kDepartment, "Department"},  // en es
    {slots::kDepartment, "Abteilung"},  // de
    {slots::kDepartment, "Osasto"},  // fi
    {slots::kDepartment, "Service"},  // fr
    {slots::kDepartment, "Reparto"},  // it
    {slots::kDepartment, "部署"},  // ja
    {slots::kDepartment, "Afdeling"},  // nl
    {slots::kDepartment, "Oddział"},  // pl
    {slots::kDepartment, "Departamento"},  // pt-BR
    {slots::kDepartment, "Отдел"},  // ru
    {slots::kDepartment, "Oddelenie"},  // sk
    {slots::kDepartment, "部门"},  // zh-CN
    {slots::kDepartment, "部門"},  // zh-TW
    // Job Title
    {slots::kJobTitle, "Job Title"},  // en
    {slots::kJobTitle, "Position"},  // de
    {slots::kJobTitle, "Puesto"},  // es
    {slots::kJobTitle, "Ammattinimi"},  // fi
    {slots::kJobTitle, "Titre", ColumnName::Where::kNotFirstColumn},  // fr
    {slots::kJobTitle, "Qualifica"},  // it
    {slots::kJobTitle, "Posizione"},  // it
    {slots::kJobTitle, "役職"},  // ja
    {slots::kJobTitle, "Functie"},  // nl
    {slots::kJobTitle, "Stanowisko"},  // pl
    {slots::kJobTitle, "Cargo"},  // pt-BR
    {slots::kJobTitle, "Должность"},  // ru
    {slots::kJobTitle, "Funkcia"},  // sk
    {slots::kJobTitle, "职务"},  // zh-CN
    {slots::kJobTitle, "職稱"},  // zh-TW
    // Business Street
    {slots::kBusinessStreet, "Business Street"},  // en
    {slots::kBusinessStreet, "Straße geschäftlich"},  // de
    {slots::kBusinessStreet, "Calle del trabajo"},  // es
    {slots::kBusinessStreet, "Rue (bureau)"},  // fr
    {slots::kBusinessStreet, "Indirizzo di lavoro"},  // it
    {slots::kBusinessStreet, "Via (uff.)"},  // it
    {slots::kBusinessStreet, "番地 (会社)"},  // ja
    {slots::kBusinessStreet, "Werkadres, straat"},  // nl
    {slots::kBusinessStreet, "Ulica (biuro)"},  // pl
    {slots::kBusinessStreet, "Rua comercial"},  // pt-BR
    {slots::kBusinessStreet, "Улица (раб. адрес)"},  // ru
    {slots::kBusinessStreet, "Ulica (práca)"},  // sk
    {slots::kBusinessStreet, "商务地址 街道"},  // zh-CN
    {slots::kBusinessStreet, "商務 - 街"},  // zh-TW
    // Business City
    {slots::kBusinessCity, "Business City"},  // en
    {slots::kBusinessCity, "Ort geschäftlich"},  // de
    {slots::kBusinessCity, "Ciudad de trabajo"},  // es
    {slots::kBusinessCity, "Työpaikan kaupunki"},  // fi
    {slots::kBusinessCity, "Ville (bureau)"},  // fr
    {slots::kBusinessCity, "Città di lavoro"},  // it
    {slots::kBusinessCity, "Città (uff.)"},  // it
    {slots::kBusinessCity, "市町村 (会社)"},  // ja
    {slots::kBusinessCity, "Werkplaats"},  // nl
    {slots::kBusinessCity, "Miasto (biuro)"},  // pl
    {slots::kBusinessCity, "Cidade comercial"},  // pt-BR
    {slots::kBusinessCity, "Город (раб. адрес)"},  // ru
    {slots::kBusinessCity, "Mesto (práca)"},  // sk
    {slots::kBusinessCity, "商务地址 市/县"},  // zh-CN
    {slots::kBusinessCity, "商務 - 市/鎮"},  // zh-TW
    // Business State
    {slots::kBusinessState, "Business State"},  // en
    {slots::kBusinessState, "Region geschäftlich"},  // de
    {slots::kBusinessState, "Provincia o estado de trabajo"},  // es
    {slots::kBusinessState, "Työpaikan lääni"},  // fi
    {slots::kBusinessState, "Dép/Région (bureau)"},  // fr
    {slots::kBusinessState, "Provincia di lavoro"},  // it
    {slots::kBusinessState, "Provincia (uff.)"},  // it
    {slots::kBusinessState, "都道府県 (会社)"},  // ja
    {slots::kBusinessState, "Werkprovincie"},  // nl
    {slots::kBusinessState, "Województwo (biuro)"},  // pl
    {slots::kBusinessState, "Estado comercial"},  // pt-BR
    {slots::kBusinessState, "Область (раб. адрес)"},  // ru
    {slots::kBusinessState, "Okres (práca)"},  // sk
    {slots::kBusinessState, "商务地址 省/市/自治区"},  // zh-CN
    {slots::kBusinessState, "商務 - 縣市"},  // zh-TW
    // Business Postal Code
    {slots::kBusinessPostalCode, "Business Postal Code"},  // en
    {slots::kBusinessPostalCode, "Postleitzahl geschäftlich"},  // de
    {slots::kBusinessPostalCode, "Código postal del trabajo"},  // es
    {slots::kBusinessPostalCode, "Code postal (bureau)"},  // fr
    {slots::kBusinessPostalCode, "CAP di Lavoro"},  // it
    {slots::kBusinessPostalCode, "CAP (uff.)"},  // it
    {slots::kBusinessPostalCode, "郵便番号 (会社)"},  // ja
    {slots::kBusinessPostalCode, "Werkadres, postcode"},  // nl
    {slots::kBusinessPostalCode, "Kod pocztowy (biuro)"},  // pl
    {slots::kBusinessPostalCode, "Código postal comercial"},  // pt-BR
    {slots::kBusinessPostalCode, "Индекс (раб. адрес)"},  // ru
    {slots::kBusinessPostalCode, "PSČ (práca)"},  // sk
    {slots::kBusinessPostalCode, "商务地址 邮政编码"},  // zh-CN
    {slots::kBusinessPostalCode, "商務 - 郵遞區號"},  // zh-TW
    // Business Country/Region
    {slots::kBusinessCountry, "Business Country"},  // en
    {slots::kBusinessCountry, "Business Country/Region"},  // en
    {slots::kBusinessCountry, "Land geschäftlich"},  // de
    {slots::kBusinessCountry, "Land/Region geschäftlich"},  // de
    {slots::kBusinessCountry, "País o región del trabajo"},  // es
    {slots::kBusinessCountry, "Pays (bureau)"},  // fr
    {slots::kBusinessCountry, "Pays/Région (bureau)"},  // fr
    {slots::kBusinessCountry, "Nazione/Regione di lavoro"},  // it
    {slots::kBusinessCountry, "Paese (uff.)"},  // it
    {slots::kBusinessCountry, "国 (会社)/地域"},  // ja
    {slots::kBusinessCountry, "Land/regio (werk)"},  // nl
    {slots::kBusinessCountry, "Werkland"},  // nl
    {slots::kBusinessCountry, "Kraj/region (biuro)"},  // pl
    {slots::kBusinessCountry, "Região/País comercial"},  // pt-BR
    {slots::kBusinessCountry, "Страна или регион (раб. адрес)"},  // ru
    {slots::kBusinessCountry, "Krajina/oblasť (práca)"},  // sk
    {slots::kBusinessCountry, "商务地址 国家/地区"},  // zh-CN
    {slots::kBusinessCountry, "商務 - 國家/地區"},  // zh-TW
    // Business Fax
    {slots::kBusinessFax, "Business Fax"},  // en es
    {slots::kBusinessFax, "Fax geschäftlich"},  // de
    {slots::kBusinessFax, "Télécopie (bureau)"},  // fr
    {slots::kBusinessFax, "Fax di Lavoro"},  // it
    {slots::kBusinessFax, "Fax (uff.)"},  // it
    {slots::kBusinessFax, "会社 FAX"},  // ja
    {slots::kBusinessFax, "Fax op werk"},  // nl
    {slots::kBusinessFax, "Faks służbowy"},  // pl
    {slots::kBusinessFax, "Fax comercial"},  // pt-BR
    {slots::kBusinessFax, "Рабочий факс"},  // ru
    {slots::kBusinessFax, "Fax do práce"},  // sk
    {slots::kBusinessFax, "商务传真"},  // zh-CN
    {slots::kBusinessFax, "商務傳真"},  // zh-TW
    // Business Phone
    {slots::kBusinessPhone, "Business Phone"},  // en
    {slots::kBusinessPhone, "Telefon geschäftlich"},  // de
    {slots::kBusinessPhone, "Teléfono del trabajo"},  // es
    {slots::kBusinessPhone, "Téléphone (bureau)"},  // fr
    {slots::kBusinessPhone, "Telefono di Lavoro"},  // it
    {slots::kBusinessPhone, "Ufficio"},  // it
    {slots::kBusinessPhone, "会社電話"},  // ja
    {slots::kBusinessPhone, "Telefoon op werk"},  // nl
    {slots::kBusinessPhone, "Telefon służbowy"},  // pl
    {slots::kBusinessPhone, "Fone comercial"},  // pt-BR
    {slots::kBusinessPhone, "Рабочий телефон"},  // ru
    {slots::kBusinessPhone, "Telefón do práce"},  // sk
    {slots::kBusinessPhone, "商务电话"},  // zh-CN
    {slots::kBusinessPhone, "商務電話"},  // zh-TW
    // Home Phone
    {slots::kHomePhone, "Home Phone"},  // en
    {slots::kHomePhone, "Telefon (privat)"},  // de
    {slots::kHomePhone, "Telefon privat"},  // de
    {slots::kHomePhone, "Particular"},  // es
    {slots::kHomePhone, "Kotipuhelin"},  // fi
    {slots::kHomePhone, "Téléphone (domicile)"},  // fr
    {slots::kHomePhone, "Telefono di casa"},  // it
    {slots::kHomePhone, "Abitazione"},  // it
    {slots::kHomePhone, "自宅電話"},  // ja
    {slots::kHomePhone, "Telefoon thuis"},  // nl
    {slots::kHomePhone, "Telefon domowy"},  // pl
    {slots::kHomePhone, "Fone de casa"},  // pt-BR
    {slots::kHomePhone, "Домашний телефон"},  // ru
    {slots::kHomePhone, "Telefón domov"},  // sk
    {slots::kHomePhone, "住宅电话"},  // zh-CN
    {slots::kHomePhone, "住家電話"},  // zh-TW
    // Mobile Phone
    {slots::kMobilePhone, "Mobile Phone"},  // en es
    {slots::kMobilePhone, "Mobiltelefon"},  // de
    {slots::kMobilePhone, "Tél. mobile"},  // fr
    {slots::kMobilePhone, "Telefono Mobile"},  // it
    {slots::kMobilePhone, "Cellulare"},  // it
    {slots::kMobilePhone, "携帯電話"},  // ja
    {slots::kMobilePhone, "Mobiele telefoon"},  // nl
    {slots::kMobilePhone, "Telefon komórkowy"},  // pl
    {slots::kMobilePhone, "Celular"},  // pt-BR
    {slots::kMobilePhone, "Телефон переносной"},  // ru
    {slots::kMobilePhone, "Mobilný telefón"},  // sk
    {slots::kMobilePhone, "移动电话"},  // zh-CN
    {slots::kMobilePhone, "行動電話"},  // zh-TW
    // E-mail Address
    {slots::kEmail, "E-mail Address"},  // en es
    {slots::kEmail, "E-Mail-Adresse"},  // de
    {slots::kEmail, "Adresse de messagerie"},  // fr
    {slots::kEmail, "Indirizzo E-mail"},  // it
    {slots::kEmail, "Indirizzo posta elettronica"},  // it
    {slots::kEmail, "電子メール アドレス"},  // ja
    {slots::kEmail, "E-mailadres"},  // nl
    {slots::kEmail, "Adres e-mail"},  // pl
    {slots::kEmail, "Endereço de E-mail"},  // pt-BR
    {slots::kEmail, "Адрес эл. почты"},  // ru
    {slots::kEmail, "E-mailová adresa"},  // sk
    {slots::kEmail, "电子邮件地址"},  // zh-CN
    {slots::kEmail, "電子郵件地址"},  // zh-TW
    // The rest of the e-mail block: E-mail Type
    {slots::kEmailType, "E-mail Type"},  // en
    {slots::kEmailType, "E-Mail-Typ"},  // de
    {slots::kEmailType, "Type de messagerie"},  // fr
    {slots::kEmailType, "Tipo posta elettronica"},  // it
    {slots::kEmailType, "電子メールの種類"},  // ja
    {slots::kEmailType, "Тип эл. почты"},  // ru
    {slots::kEmailType, "电子邮件类型"},  // zh-CN
    // E-mail Display Name
    {slots::kEmailDisplayName, "E-mail Display Name"},  // en
    {slots::kEmailDisplayName, "E-Mail: Angezeigter Name"},  // de
    {slots::kEmailDisplayName, "Nom complet de l'adresse de messagerie"},  // fr
    {slots::kEmailDisplayName, "Nome visualizzato posta elettronica"},  // it
    {slots::kEmailDisplayName, "電子メール表示名"},  // ja
    {slots::kEmailDisplayName, "Краткое имя эл. почты"},  // ru
    {slots::kEmailDisplayName, "电子邮件显示名称"},  // zh-CN
    // E-mail 2 Address
    {slots::kEmail2Address, "E-mail 2 Address"},  // en
    {slots::kEmail2Address, "E-Mail 2: Adresse"},  // de
    {slots::kEmail2Address, "Indirizzo posta elettronica 2"},  // it
    {slots::kEmail2Address, "電子メール 2 アドレス"},  // ja
    {slots::kEmail2Address, "Адрес 2 эл. почты"},  // ru
    {slots::kEmail2Address, "电子邮件 2 地址"},  // zh-CN
    // E-mail 2 Type
    {slots::kEmail2Type, "E-mail 2 Type"},  // en
    {slots::kEmail2Type, "E-Mail 2: Typ"},  // de
    {slots::kEmail2Type, "Tipo posta elettronica 2"},  // it
    {slots::kEmail2Type, "電子メール 2 の種類"},  // ja
    {slots::kEmail2Type, "Тип 2 эл. почты"},  // ru
    {slots::kEmail2Type, "电子邮件 2 类型"},  // zh-CN
    // E-mail 3 Address
    {slots::kEmail3Address, "E-mail 3 Address"},  // en
    {slots::kEmail3Address, "E-Mail 3: Adresse"},  // de
    {slots::kEmail3Address, "Indirizzo posta elettronica 3"},  // it
    {slots::kEmail3Address, "電子メール 3 アドレス"},  // ja
    {slots::kEmail3Address, "Адрес 3 эл. почты"},  // ru
    {slots::kEmail3Address, "电子邮件 3 地址"},  // zh-CN
    // E-mail 3 Type
    {slots::kEmail3Type, "E-mail 3 Type"},  // en
    {slots::kEmail3Type, "E-Mail 3: Typ"},  // de
    {slots::kEmail3Type, "Tipo posta elettronica 3"},  // it
    {slots::kEmail3Type, "電子メール 3 の種類"},  // ja
    {slots::kEmail3Type, "Тип 3 эл. почты"},  // ru
    {slots::kEmail3Type, "电子邮件 3 类型"},  // zh-CN
    // Office Location
    {slots::kOfficeLocation, "Office Location"},  // en
    {slots::kOfficeLocation, "Büro"},  // de
    {slots::kOfficeLocation, "Bureau"},  // fr
    {slots::kOfficeLocation, "Ubicazione ufficio"},  // it
    {slots::kOfficeLocation, "事業所"},  // ja
    {slots::kOfficeLocation, "Расположение комнаты"},  // ru
    {slots::kOfficeLocation, "办公地点"},  // zh-CN
    // Organizational ID Number
    {slots::kOrganizationalId, "Organizational ID Number"},  // en
    {slots::kOrganizationalId, "Organisations-Nr."},  // de
    {slots::kOrganizationalId, "Organisationsnr."},  // de
    {slots::kOrganizationalId, "Numéro d'identification de l'organisation"},  // fr
    {slots::kOrganizationalId, "Numero ID organizzativo"},  // it
    {slots::kOrganizationalId, "会社 ID"},  // ja
    {slots::kOrganizationalId, "Код организации"},  // ru
    {slots::kOrganizationalId, "工作证号码"},  // zh-CN
};
